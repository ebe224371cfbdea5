// The image-pipeline example's OpenCV work on a decoded 4096 x 3072 colour image, from the
// source image to the blend (no file is read or written in the timed loop): through the
// framework (the example's nodes in slices, process() on the scheduler of the run's N threads,
// OSKAN_BENCH_THREADS, 2 unless set; OpenCV's own threads off), against the same OpenCV calls
// (OpenCvSequence) made in sequence on the whole image with OpenCV's threads set to 1 (serial)
// and to N (OpenCV's own parallel loops on oneTBB). OpenCV's
// thread count is set per benchmark, never while the framework runs. The sequence keeps its
// images and temporaries from one iteration to the next, as the nodes keep theirs; the
// framework in single-thread mode (every node's rows in one slice, cut into bands, on the
// calling thread) tells the bands' own gain from that of the second thread.
//
// A last benchmark runs the demo's whole path once per repetition (read and decode a file,
// process, encode and write the result) and reports its peak memory, the rise of the process's
// peak resident set, as a multiple of the decoded image.
#include "OpenCvFrameworkGraph.h"
#include "OpenCvSequence.h"
#include "support/PeerArena.h"
#include "support/Reporting.h"

#include "io/ImageFile.h"
#include "nodes/ImageNodeTypes.h"
#include "nodes/ImageSinkNode.h"
#include "nodes/ImageSourceNode.h"
#include "pipeline/Pipeline.h"
#include "pipeline/SerialOpenCv.h"

#include <oskan/data_flow/librarian/NodeLibrarian.h>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace OskanBench {
namespace {

using namespace ImagePipeline;
using Oskan::DataFlow::String;

const cv::Mat& sourceImage()
{
    return OpenCvSequence::sourceImage();
}

void timeSequence(benchmark::State& state, int openCvThreads)
{
    const int previous = cv::getNumThreads();
    cv::setNumThreads(openCvThreads);
    OpenCvSequence sequence;
    sequence.run(sourceImage());
    if (!OpenCvSequence::equal(sequence.result(), OpenCvSequence::serialResult()))
        state.SkipWithError("the result differs from the serial sequence's");
    for (auto _ : state)
    {
        sequence.run(sourceImage());
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(previous);
    reportUnits(state, 1);
}

void sequenceSerial(benchmark::State& state)
{
    timeSequence(state, 1);
}

void sequenceOpenCvThreads(benchmark::State& state)
{
    timeSequence(state, int(state.range(0)));
}

void timeFramework(benchmark::State& state, bool singleThreadMode)
{
    const SerialOpenCv serial;
    OpenCvFrameworkGraph graph;
    graph.setSingleThreadMode(singleThreadMode);
    graph.run();
    if (graph.failed() || !OpenCvSequence::equal(graph.result(), OpenCvSequence::serialResult()))
        state.SkipWithError("the framework's result differs from the serial sequence's");
    for (auto _ : state)
    {
        graph.run();
        benchmark::ClobberMemory();
    }
    reportUnits(state, 1);
}

void framework(benchmark::State& state)
{
    timeFramework(state, false);
}

void frameworkSingleThreadMode(benchmark::State& state)
{
    timeFramework(state, true);
}

// The process's resident set and its peak since the last reset, in bytes.
std::int64_t statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::string(field).size())) * 1024; // in kB
    return -1;
}

bool resetPeakResidentSet()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5"; // resets the peak resident set to the current one
    return bool(clear.flush());
}

// The demo's synchronous run on a file of the format `extension` made from the source image.
void demoPeakMemory(benchmark::State& state, const char* extension)
{
    const SerialOpenCv serial;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("oskan_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string input = (folder / ("input." + std::string(extension))).string();
    const std::string output = (folder / ("result." + std::string(extension))).string();
    ImageFile::write(input, ImageData{sourceImage(), cv::Mat(), ImageFormat::kPng});
    Oskan::DataFlow::NodeLibrarian& librarian = *Oskan::DataFlow::NodeLibrarian::Instance();
    librarian.clearAll();
    ImageNodeTypes::registerAll(librarian);
    const double decodedBytes = double(sourceImage().total() * sourceImage().elemSize());
    double peakBytes = 0;
    for (auto _ : state)
    {
        Pipeline pipeline(librarian);
        pipeline.source().path().set(String(input.c_str()));
        pipeline.sink().path().set(String(output.c_str()));
        malloc_trim(0);
        const std::int64_t before = statusBytes("VmRSS:");
        if (!resetPeakResidentSet())
            state.SkipWithError("cannot reset the peak resident set");
        pipeline.runSynchronously();
        peakBytes = double(statusBytes("VmHWM:") - before);
    }
    librarian.clearAll();
    std::filesystem::remove_all(folder);
    state.counters["decoded_mib"] = decodedBytes / (1 << 20);
    state.counters["peak_mib"] = peakBytes / (1 << 20);
    state.counters["peak_multiple"] = peakBytes / decodedBytes;
    reportUnits(state, 1);
}

} // namespace

BENCHMARK(framework)->Name("opencv_pipeline/framework")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(frameworkSingleThreadMode)
    ->Name("opencv_pipeline/framework_single_thread_mode")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sequenceSerial)->Name("opencv_pipeline/opencv_serial")->UseRealTime()->Unit(benchmark::kMillisecond);
// OpenCV's own threads as many as the framework's scheduler has (OSKAN_BENCH_THREADS, 2 unless set).
BENCHMARK(sequenceOpenCvThreads)
    ->Name("opencv_pipeline/opencv_threads")
    ->ArgName("threads")
    ->Apply([](benchmark::internal::Benchmark* benchmark) { benchmark->Arg(int(benchThreads())); })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(demoPeakMemory, jpg, "jpg")
    ->Name("opencv_pipeline/demo_peak_memory/jpg")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(demoPeakMemory, png, "png")
    ->Name("opencv_pipeline/demo_peak_memory/png")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace OskanBench
