// batch_host: a batch of images made in memory, one graph and controller each, run at once as
// values. Callables with captures report progress; one run is cancelled; then one parameter
// changes, and only the nodes it feeds run again.
//
//   Pattern (seed) -> Blur (rows as slices) -> Gain (gain, checked) -> Mean (sink)
#include <oskan/data_flow/DataFlow.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

using namespace Oskan::DataFlow;
using Pixels = std::vector<double>;
constexpr std::size_t kWidth = 256, kHeight = 192;

struct Pattern : Node
{
    Pattern() : Node("Pattern"), out("image", this), seed("seed", "the pattern's phase", 0, Kit::atLeast(0))
    {
        addOutput(&out);
        registerParameter(&seed);
    }
    void internalProcess() override
    {
        Pixels& pixels = out.publish(Pixels(kWidth * kHeight));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = double((i * 7 + std::size_t(seed.value())) % 256);
    }
    Kit::TypedOutputConnector<Pixels> out;
    Kit::ValueParameter<int> seed;
};

// A node that reads one input and publishes one output.
template <class In, class Out>
struct Stage : Node
{
    explicit Stage(const char* name) : Node(name), in("in", this), out("out", this)
    {
        addInput(&in);
        addOutput(&out);
    }
    Kit::TypedInputConnector<In> in;
    Kit::TypedOutputConnector<Out> out;
};

// A box blur along the rows, each slice a band of rows.
struct Blur : Stage<Pixels, Pixels>
{
    Blur() : Stage("Blur") {}
    BlockedRange rangeToProcess() const override { return BlockedRange(kWidth, kHeight); }
    void processSlice(std::size_t firstRow, std::size_t endRow) override
    {
        const Pixels& source = in.value();
        for (std::size_t i = firstRow * kWidth + 1; i + 1 < endRow * kWidth; ++i)
            rows[i] = (source[i - 1] + source[i] + source[i + 1]) / 3.0;
    }
    void internalProcess() override
    {
        rows.assign(kWidth * kHeight, 0.0);
        Controller* running = Controller::processingController(this);
        running->processSlices(this);
        if (running->controllerStatus() == Controller::eRunning) // not cancelled: all rows made
            out.publish(rows);
    }
    Pixels rows;
};

struct Gain : Stage<Pixels, Pixels>
{
    Gain() : Stage("Gain") { registerParameter(&gain); }
    void internalProcess() override
    {
        Pixels& scaled = out.publish(in.value());
        for (double& pixel : scaled)
            pixel *= gain.value();
    }
    Kit::ValueParameter<double> gain{"gain", "factor", 1.0, Kit::between(0.0, 4.0)};
};

struct Mean : Stage<Pixels, double>
{
    Mean() : Stage("Mean") {}
    void internalProcess() override
    {
        out.publish(std::accumulate(in.value().begin(), in.value().end(), 0.0) / double(in.value().size()));
    }
};

// One image's graph under its own controller; `processed` counts the nodes its runs processed.
struct Job
{
    Job(int index, std::atomic<int>& finished)
    {
        pattern.seed.set(index * 10);
        Connect(blur.in, pattern.out);
        Connect(gain.in, blur.out);
        Connect(mean.in, gain.out);
        for (Node* node : std::vector<Node*>{&pattern, &blur, &gain, &mean})
            controller.addNode(node);
        controller.setSinkNode(&mean);
        // [guide:run-controller-callables]
        controller.setProcessingCallable([this](Node& node) {
            ++processed;
            if (cancelAtBlur && &node == &blur) // as a Cancel button would, at a fixed point
                controller.cancelProcess();
            return true;
        });
        controller.setCompletedCallable(
            [index, &finished] { std::printf("image %d done (%d so far)\n", index, ++finished); });
        // [guide:end]
    }
    Pattern pattern;
    Blur blur;
    Gain gain;
    Mean mean;
    Kit::RunController controller;
    std::atomic<int> processed{0};
    std::atomic<bool> cancelAtBlur{false};
};

// Flushes what changed in every job, starts them all, waits for all, and gives the results.
std::vector<Kit::RunResult> runBatch(std::vector<std::unique_ptr<Job>>& jobs)
{
    // [guide:batch-runs]
    std::vector<Kit::Run> runs;
    for (auto& job : jobs)
    {
        job->processed = 0;
        Kit::flushChanged(job->controller);
        runs.push_back(job->controller.start());
    }
    Kit::waitForAll(runs, 60.0);
    std::vector<Kit::RunResult> results;
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        results.push_back(runs[i].result());
        std::printf("image %zu: %s, %d nodes processed\n", i, results.back().describe().c_str(),
                    jobs[i]->processed.load());
    }
    // [guide:end]
    return results;
}

int main()
{
    const Kit::CoreLibraryGuard core;
    AutoInitializer framework;
    std::atomic<int> finished{0}; // runs finished, counted by the completion callables
    std::vector<std::unique_ptr<Job>> jobs;
    for (int index = 0; index < 4; ++index)
        jobs.push_back(std::make_unique<Job>(index, finished));
    jobs[2]->cancelAtBlur = true;
    const std::vector<Kit::RunResult> first = runBatch(jobs);
    const double before = jobs[1]->mean.out.value(); // throws, ending the program, when it was not made

    jobs[2]->cancelAtBlur = false;
    const bool refused = !jobs[1]->gain.gain.set(9.0); // outside 0..4: the value stays
    std::printf("gain 9 refused: %s\n", jobs[1]->gain.gain.refusal().c_str());
    jobs[1]->gain.gain.set(2.0);
    const std::vector<Kit::RunResult> second = runBatch(jobs); // image 1: Gain and Mean only; image 2 again

    bool right = refused && finished == 8 && first[2].outcome() == Kit::RunOutcome::eCancelled;
    for (int i : {0, 1, 3})
        right = right && first[i].completed();
    right = right && second[1].completed() && jobs[1]->processed == 2 && jobs[1]->mean.out.value() == 2 * before;
    right = right && second[0].outcome() == Kit::RunOutcome::eUpToDate && jobs[0]->processed == 0;
    right = right && second[2].completed() && jobs[2]->processed == 4;
    std::printf("%s\n", right ? "batch as expected" : "batch NOT as expected");
    return right ? 0 : 1;
}
