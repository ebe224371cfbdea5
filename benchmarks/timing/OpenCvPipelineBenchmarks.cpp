// The image-pipeline example's OpenCV work on a decoded 4096 x 3072 colour image, from the
// source image to the blend (no file is read or written in the timed loop): through the
// framework (the example's nodes in slices, process() on the scheduler of 2 threads, OpenCV's
// own threads off), against the same OpenCV calls made in sequence on the whole image with
// OpenCV's threads set to 1 (serial) and to 2 (OpenCV's own parallel loops on oneTBB). OpenCV's
// thread count is set per benchmark, never while the framework runs. The sequence keeps its
// images and temporaries from one iteration to the next, as the nodes keep theirs; the
// framework in single-thread mode (every node's rows in one slice, cut into bands, on the
// calling thread) tells the bands' own gain from that of the second thread.
//
// A last benchmark runs the demo's whole path once per repetition (read and decode a file,
// process, encode and write the result) and reports its peak memory, the rise of the process's
// peak resident set, as a multiple of the decoded image.
#include "support/Reporting.h"

#include "connectors/ImageConnectors.h"
#include "image/DefaultImage.h"
#include "io/ImageFile.h"
#include "kernels/BlendKernel.h"
#include "kernels/EdgeKernel.h"
#include "kernels/GaussianBlurKernel.h"
#include "kernels/ThresholdKernel.h"
#include "nodes/BlendNode.h"
#include "nodes/EdgeNode.h"
#include "nodes/GaussianBlurNode.h"
#include "nodes/ImageNodeTypes.h"
#include "nodes/ImageSinkNode.h"
#include "nodes/ImageSourceNode.h"
#include "nodes/ThresholdNode.h"
#include "pipeline/Pipeline.h"
#include "pipeline/SerialOpenCv.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/controllers/Controller.h>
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

constexpr int kWidth = 4096;
constexpr int kHeight = 3072;

const cv::Mat& sourceImage()
{
    static const cv::Mat image = DefaultImage::create(kWidth, kHeight).pixels;
    return image;
}

// The example's default settings.
struct Settings
{
    double sigma = 2.0;
    int level = 64;
    double weight = 0.5;
};

// The images of the sequence, kept across its runs; cv::Mat::create reuses their pixels.
struct SequenceImages
{
    cv::Mat blurred;
    cv::Mat edges;
    EdgeKernel::Derivatives derivatives;
    cv::Mat thresholded;
    cv::Mat blended;
};

// The pipeline's calls in sequence, each on the whole image.
void runInSequence(const cv::Mat& source, SequenceImages& images)
{
    const Settings settings;
    GaussianBlurKernel(settings.sigma)(source, images.blurred);
    EdgeKernel()(source, images.edges, images.derivatives);
    ThresholdKernel(settings.level)(images.edges, images.thresholded);
    BlendKernel(settings.weight)(images.blurred, images.thresholded, images.blended);
}

cv::Mat sequenceResult()
{
    const SerialOpenCv serial;
    SequenceImages images;
    runInSequence(sourceImage(), images);
    return images.blended;
}

bool equal(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(cv::Mat(a != b).reshape(1)) == 0;
}

void timeSequence(benchmark::State& state, int openCvThreads)
{
    const int previous = cv::getNumThreads();
    cv::setNumThreads(openCvThreads);
    SequenceImages images;
    runInSequence(sourceImage(), images);
    if (!equal(images.blended, sequenceResult()))
        state.SkipWithError("the result differs from the serial sequence's");
    for (auto _ : state)
    {
        runInSequence(sourceImage(), images);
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

// The diamond from the source image to the blend, the blend as the sink; the source image is
// bound to two free-standing outputs, as a host hands the framework an image it decoded.
class FrameworkGraph
{
public:
    FrameworkGraph()
    {
        for (ImageOutput* source : {&forBlur_, &forEdges_})
            source->setBoundData(&sourceImage());
        Oskan::DataFlow::Connect(forBlur_, *blur_.input(0));
        Oskan::DataFlow::Connect(forEdges_, *edges_.input(0));
        Oskan::DataFlow::Connect(*edges_.output(0), *threshold_.input(0));
        Oskan::DataFlow::Connect(*blur_.output(0), *blend_.input(0));
        Oskan::DataFlow::Connect(*threshold_.output(0), *blend_.input(1));
        for (Oskan::DataFlow::Node* node : {static_cast<Oskan::DataFlow::Node*>(&blur_),
                                            static_cast<Oskan::DataFlow::Node*>(&edges_),
                                            static_cast<Oskan::DataFlow::Node*>(&threshold_),
                                            static_cast<Oskan::DataFlow::Node*>(&blend_)})
            controller_.addNode(node);
        controller_.setSinkNode(&blend_);
    }

    ~FrameworkGraph()
    {
        for (Oskan::DataFlow::Node* node : {static_cast<Oskan::DataFlow::Node*>(&blur_),
                                            static_cast<Oskan::DataFlow::Node*>(&edges_),
                                            static_cast<Oskan::DataFlow::Node*>(&threshold_),
                                            static_cast<Oskan::DataFlow::Node*>(&blend_)})
            node->disconnect();
    }

    void setSingleThreadMode(bool on) { controller_.setSingleThreadMode(on); }

    void run()
    {
        controller_.process();
        controller_.flushGraph();
    }

    const cv::Mat& result() const { return blend_.result(); }
    bool failed() const { return bool(controller_.getException()); }

private:
    ImageOutput forBlur_{"primary", nullptr};
    ImageOutput forEdges_{"secondary", nullptr};
    GaussianBlurNode blur_;
    EdgeNode edges_;
    ThresholdNode threshold_;
    BlendNode blend_;
    Oskan::DataFlow::Controller controller_;
};

void timeFramework(benchmark::State& state, bool singleThreadMode)
{
    const SerialOpenCv serial;
    FrameworkGraph graph;
    graph.setSingleThreadMode(singleThreadMode);
    graph.run();
    if (graph.failed() || !equal(graph.result(), sequenceResult()))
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
BENCHMARK(sequenceOpenCvThreads)
    ->Name("opencv_pipeline/opencv_threads")
    ->ArgName("threads")
    ->Arg(2)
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
