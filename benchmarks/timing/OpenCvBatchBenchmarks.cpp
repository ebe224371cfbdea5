// A batch of 16 decoded 4096 x 3072 colour images through the image pipeline's OpenCV work, from
// the source image to the blend (no file is read or written in the timed loop), at the run's
// thread count N (OSKAN_BENCH_THREADS; ./run.sh bench runs it at N = 1, 2, 4 and 8, each pinned
// to N CPUs), three ways side by side:
// - framework: one graph and controller per image in flight, N images in flight, each run as a
//   frame on the shared scheduler of N threads; the host starts the next image on a graph as soon
//   as that graph's frame tells it is done. As in the image program's batch (BatchRun), an image
//   runs whole on one thread while the images at work fill the threads, in slices otherwise.
// - flow_graph: a oneTBB flow graph host, a function_node of concurrency N running the serial
//   sequence of the same OpenCV calls per image, in an arena of N threads.
// - opencv_threads: the images one after another, each the sequence on OpenCV's own N threads.
// OpenCV's own threads are off (SerialOpenCv) except in opencv_threads. One image alone at N
// threads is opencv_pipeline/framework against opencv_pipeline/opencv_threads.
#include "OpenCvFrameworkGraph.h"
#include "OpenCvSequence.h"
#include "support/PeerArena.h"
#include "support/Reporting.h"

#include "app/BatchRun.h"
#include "pipeline/SerialOpenCv.h"

#include <oneapi/tbb/concurrent_queue.h>
#include <oneapi/tbb/flow_graph.h>
#include <opencv2/core/utility.hpp>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace OskanBench {
namespace {

constexpr std::size_t kBatchImages = 16;

// Sixteen copies of the source image, one per image of the batch, made once.
const std::vector<cv::Mat>& batchImages()
{
    static const std::vector<cv::Mat> images = [] {
        std::vector<cv::Mat> copies;
        for (std::size_t i = 0; i < kBatchImages; ++i)
            copies.push_back(OpenCvSequence::sourceImage().clone());
        return copies;
    }();
    return images;
}

// Graphs on controllers of their own, each running one image at a time as a frame; the host
// thread waits for their completion callbacks and hands each graph that is done the next image.
class FrameworkBatch
{
public:
    explicit FrameworkBatch(std::size_t graphs) : slots_(graphs)
    {
        for (std::size_t i = 0; i < graphs; ++i)
        {
            graphs_.push_back(std::make_unique<OpenCvFrameworkGraph>());
            slots_[i] = {this, i};
            graphs_.back()->controller().registerProcessingCompletedCallback(&FrameworkBatch::completed, &slots_[i]);
        }
    }

    void run(const std::vector<cv::Mat>& images)
    {
        std::size_t next = 0;
        std::size_t running = 0;
        for (std::size_t graph = 0; graph < graphs_.size() && next < images.size(); ++graph)
            start(graph, images, next, running);
        while (running > 0)
        {
            const std::size_t graph = takeCompleted();
            finish(graph);
            --running;
            if (next < images.size())
                start(graph, images, next, running);
        }
    }

    bool allEqual(const cv::Mat& expected) const
    {
        for (const auto& graph : graphs_)
            if (graph->failed() || !OpenCvSequence::equal(graph->result(), expected))
                return false;
        return true;
    }

private:
    struct Slot
    {
        FrameworkBatch* batch;
        std::size_t graph;
    };

    static bool completed(void* data)
    {
        const Slot& slot = *static_cast<Slot*>(data);
        const std::lock_guard<std::mutex> lock(slot.batch->mutex_);
        slot.batch->completed_.push_back(slot.graph);
        slot.batch->changed_.notify_one();
        return true;
    }

    // Starts images[next] on the graph, whole on one thread or in slices as the program does.
    void start(std::size_t graph, const std::vector<cv::Mat>& images, std::size_t& next, std::size_t& running)
    {
        const std::size_t atWork = running + (images.size() - next);
        graphs_[graph]->setSingleThreadMode(ImagePipeline::BatchRun::runsWholeOnOneThread(atWork, graphs_.size()));
        graphs_[graph]->bind(images[next++]);
        ++running;
        graphs_[graph]->controller().processAsync();
    }

    std::size_t takeCompleted()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !completed_.empty(); });
        const std::size_t graph = completed_.front();
        completed_.pop_front();
        return graph;
    }

    // The result stays in the blend's output until the next run's flush.
    void finish(std::size_t graph)
    {
        Oskan::DataFlow::Controller& controller = graphs_[graph]->controller();
        controller.wait(0.0, 0.0); // the frame has called back: only its stop is left
        controller.flushGraph();
    }

    std::vector<std::unique_ptr<OpenCvFrameworkGraph>> graphs_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::size_t> completed_;
};

void batchOnFramework(benchmark::State& state)
{
    const ImagePipeline::SerialOpenCv serial;
    FrameworkBatch batch(benchThreads());
    batch.run(batchImages());
    if (!batch.allEqual(OpenCvSequence::serialResult()))
        state.SkipWithError("the framework's result differs from the serial sequence's");
    for (auto _ : state)
    {
        batch.run(batchImages());
        benchmark::ClobberMemory();
    }
    reportUnits(state, kBatchImages);
}

// The converter a oneTBB user writes: every image through one function_node of concurrency N,
// each call taking a sequence (and its kept images) from a pool of N.
class FlowGraphBatch
{
public:
    explicit FlowGraphBatch(std::size_t concurrency) : sequences_(concurrency)
    {
        for (OpenCvSequence& sequence : sequences_)
            idle_.push(&sequence);
    }

    void run(const std::vector<cv::Mat>& images)
    {
        peerArena().execute([&] {
            tbb::flow::graph graph;
            tbb::flow::function_node<std::size_t> convert(graph, sequences_.size(), [&](std::size_t image) {
                OpenCvSequence* sequence = nullptr;
                idle_.try_pop(sequence); // never empty: at most N calls at once
                sequence->run(images[image]);
                idle_.push(sequence);
            });
            for (std::size_t image = 0; image < images.size(); ++image)
                convert.try_put(image);
            graph.wait_for_all();
        });
    }

    bool allEqual(const cv::Mat& expected) const
    {
        for (const OpenCvSequence& sequence : sequences_)
            if (!OpenCvSequence::equal(sequence.result(), expected))
                return false;
        return true;
    }

private:
    std::vector<OpenCvSequence> sequences_;
    tbb::concurrent_queue<OpenCvSequence*> idle_;
};

void batchOnFlowGraph(benchmark::State& state)
{
    const ImagePipeline::SerialOpenCv serial;
    FlowGraphBatch batch(benchThreads());
    batch.run(batchImages());
    if (!batch.allEqual(OpenCvSequence::serialResult()))
        state.SkipWithError("the flow graph's result differs from the serial sequence's");
    for (auto _ : state)
    {
        batch.run(batchImages());
        benchmark::ClobberMemory();
    }
    reportUnits(state, kBatchImages);
}

void batchOnOpenCvThreads(benchmark::State& state)
{
    const int previous = cv::getNumThreads();
    cv::setNumThreads(int(benchThreads()));
    OpenCvSequence sequence;
    const auto runBatch = [&] {
        for (const cv::Mat& image : batchImages())
            sequence.run(image);
    };
    runBatch();
    if (!OpenCvSequence::equal(sequence.result(), OpenCvSequence::serialResult()))
        state.SkipWithError("OpenCV's result differs from the serial sequence's");
    for (auto _ : state)
    {
        runBatch();
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(previous);
    reportUnits(state, kBatchImages);
}

} // namespace

BENCHMARK(batchOnFramework)->Name("opencv_batch/framework")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(batchOnFlowGraph)->Name("opencv_batch/flow_graph")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(batchOnOpenCvThreads)->Name("opencv_batch/opencv_threads")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace OskanBench
