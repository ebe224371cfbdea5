// 3x3 box blur over the rows of a 2048 x 2048 image: the controller's processSlices against raw
// parallel_for with the same grain and partitioner in an arena of the run's thread count (2 unless
// OSKAN_BENCH_THREADS says otherwise), and a serial loop.
#include "support/BlurNode.h"
#include "support/Image.h"
#include "support/PeerArena.h"
#include "support/Reporting.h"

#include <oskan/data_flow/controllers/Controller.h>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_group.h>

namespace OskanBench {
namespace {

constexpr std::size_t kImageSide = 2048;

struct BlurImages
{
    Image source{kImageSide, kImageSide};
    Image target{kImageSide, kImageSide};
};

BlurImages& blurImages()
{
    static BlurImages images;
    return images;
}

void blurSerial(benchmark::State& state)
{
    BlurImages& images = blurImages();
    for (auto _ : state)
    {
        boxBlurRows(images.source, images.target, 0, kImageSide);
        benchmark::ClobberMemory();
    }
    reportUnits(state, kImageSide);
}

// The same loop the controller runs: an isolated group kept across calls, a fresh
// affinity_partitioner per call, grain in rows.
void blurParallelFor(benchmark::State& state)
{
    BlurImages& images = blurImages();
    const std::size_t grain = std::size_t(state.range(0));
    tbb::task_group_context group(tbb::task_group_context::isolated);
    for (auto _ : state)
    {
        peerArena().execute([&] {
            tbb::affinity_partitioner partitioner;
            tbb::parallel_for(
                tbb::blocked_range<std::size_t>(0, kImageSide, grain),
                [&](const tbb::blocked_range<std::size_t>& rows) {
                    boxBlurRows(images.source, images.target, rows.begin(), rows.end());
                },
                partitioner, group);
        });
        benchmark::ClobberMemory();
    }
    reportUnits(state, kImageSide);
}

// The grain in rows becomes a minimum grain size in pixels, the node's unit of work.
void blurSlices(benchmark::State& state)
{
    using Oskan::DataFlow::Controller;
    BlurImages& images = blurImages();
    BlurNode node(images.source, images.target);
    Controller controller;
    controller.addNode(&node);
    const std::size_t previousGrain = Controller::getMinimumGrainSize();
    Controller::setMinimumGrainSize(std::size_t(state.range(0)) * kImageSide);
    for (auto _ : state)
    {
        controller.processSlices(&node);
        benchmark::ClobberMemory();
    }
    Controller::setMinimumGrainSize(previousGrain);
    if (controller.getException())
        state.SkipWithError("a slice failed");
    reportUnits(state, kImageSide);
}

// A node of a heavier filter: 16 passes of the blur, each a parallel loop, so that one run takes
// tens of milliseconds as an image filter does, and a host's poll every millisecond is a small
// share of it.
class RepeatedBlurNode : public BlurNode
{
public:
    using BlurNode::BlurNode;

protected:
    void internalProcess() override
    {
        Oskan::DataFlow::Controller* running = Oskan::DataFlow::Controller::processingController(this);
        for (int pass = 0; pass < 16; ++pass)
            running->processSlices(this);
    }
};

// The repeated blur node as the sink of a controller, run by `run`; the node works in slices
// from its internalProcess, as a host's node does.
template <class Run>
void timeBlurRuns(benchmark::State& state, Run run)
{
    using Oskan::DataFlow::Controller;
    BlurImages& images = blurImages();
    RepeatedBlurNode node(images.source, images.target);
    Controller controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);
    for (auto _ : state)
    {
        run(controller);
        benchmark::ClobberMemory();
    }
    if (controller.getException())
        state.SkipWithError("a slice failed");
    reportUnits(state, 16 * kImageSide);
}

void blurProcess(benchmark::State& state)
{
    timeBlurRuns(state, [](Oskan::DataFlow::Controller& controller) { controller.process(); });
}

// A frame whose host polls every millisecond (a progress display would draw between polls).
void blurFramePolled(benchmark::State& state)
{
    timeBlurRuns(state, [](Oskan::DataFlow::Controller& controller) {
        controller.processAsync();
        while (!controller.wait(10.0, 0.001))
        {}
    });
}

BENCHMARK(blurProcess)->Name("blur/process")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(blurFramePolled)->Name("blur/frame_polled")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(blurSlices)
    ->Name("blur/slices")
    ->ArgName("grain")
    ->Arg(1)
    ->Arg(16)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(blurSerial)->Name("blur/serial")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(blurParallelFor)
    ->Name("blur/parallel_for")
    ->ArgName("grain")
    ->Arg(1)
    ->Arg(16)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace OskanBench
