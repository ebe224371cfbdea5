#pragma once

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/kit/Kit.h>
#include <oskan/data_flow/nodes/Node.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>

namespace OskanKitTest {

// A stage of an image-like graph on integers: publishes its parameter "gain" plus the sum of its
// inputs on each output, and counts its processings. `work`, when set, runs first (a test makes
// a stage throw or block there).
class Stage : public Oskan::DataFlow::Node
{
public:
    Stage(const char* name, std::size_t inputs, std::size_t outputs) : Node(name), gain("gain", "added", 0)
    {
        registerParameter(&gain);
        for (std::size_t index = 0; index < inputs; ++index)
            addInput(&ins.emplace_back("in", this));
        for (std::size_t index = 0; index < outputs; ++index)
            addOutput(&outs.emplace_back("out", this));
    }

    std::deque<Oskan::DataFlow::Kit::TypedInputConnector<int>> ins;
    std::deque<Oskan::DataFlow::Kit::TypedOutputConnector<int>> outs;
    Oskan::DataFlow::Kit::ValueParameter<int> gain;
    std::atomic<int> runs{0};
    std::function<void()> work;

protected:
    void internalProcess() override
    {
        ++runs;
        if (work)
            work();
        int value = gain.value();
        for (const auto& input : ins)
            value += input.value();
        for (auto& output : outs)
            output.publish(value);
    }
};

// The example's shape: the source feeds a blur and an edge filter, the edges a threshold, the
// blend reads the blur and the threshold, and the sink the blend.
struct StageGraph
{
    explicit StageGraph(Oskan::DataFlow::Controller& graphController) : controller(graphController)
    {
        using Oskan::DataFlow::Connect;
        Connect(blur.ins[0], source.outs[0]);
        Connect(edges.ins[0], source.outs[1]);
        Connect(threshold.ins[0], edges.outs[0]);
        Connect(blend.ins[0], blur.outs[0]);
        Connect(blend.ins[1], threshold.outs[0]);
        Connect(sink.ins[0], blend.outs[0]);
        for (Stage* stage : stages())
            controller.addNode(stage);
        controller.setSinkNode(&sink);
    }
    ~StageGraph()
    {
        for (Stage* stage : stages())
            stage->disconnect();
    }
    StageGraph(const StageGraph&) = delete;
    StageGraph& operator=(const StageGraph&) = delete;

    std::deque<Stage*> stages() { return {&source, &blur, &edges, &threshold, &blend, &sink}; }

    // Every stage's count of processings, in the order of stages().
    std::deque<int> runCounts()
    {
        std::deque<int> counts;
        for (Stage* stage : stages())
            counts.push_back(stage->runs.load());
        return counts;
    }

    Oskan::DataFlow::Controller& controller;
    Stage source{"source", 0, 2};
    Stage blur{"blur", 1, 1};
    Stage edges{"edges", 1, 1};
    Stage threshold{"threshold", 1, 1};
    Stage blend{"blend", 2, 1};
    Stage sink{"sink", 1, 1};
};

} // namespace OskanKitTest
