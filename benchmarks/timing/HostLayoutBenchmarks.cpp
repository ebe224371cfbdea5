// The graph walk in the layout most hosts use (HostNode: every connector a heap object of its
// own), against peers doing the same work (HostWork) on the same shapes: tbb::flow::graphs of
// function_nodes (chains) or continue_nodes (tree, diamond) in the 2-thread peer arena, in the
// default and in the lightweight policy, with the node state in a plain vector; the walk's calls
// on the nodes made without the walk (CallReplay); the floor, a loop calling each host node's own
// work in producer order, then clearing its outputs; and between the floor and the calls, the
// node's process in place of the work, then flush in place of the clearing.
#include "hostlayout/CallReplay.h"
#include "hostlayout/HostChainFlowGraph.h"
#include "hostlayout/HostDagFlowGraph.h"
#include "hostlayout/HostGraph.h"
#include "hostlayout/HostState.h"

#include "support/GraphShape.h"
#include "support/Reporting.h"
#include "support/WalkShapes.h"

#include <oskan/data_flow/controllers/Controller.h>

namespace OskanBench {
namespace {

// Runs `run` once untimed and checks the sink's value against the plain-vector reference, then
// times `run` followed by `reset`.
template <class Run, class Reset, class SinkValue>
void timeRuns(benchmark::State& state, const GraphShape& shape, Run run, Reset reset, SinkValue sinkValue)
{
    run();
    if (sinkValue() != HostState::sinkAfterOneRun(shape))
        state.SkipWithError("the run did not compute the whole graph");
    reset();
    for (auto _ : state) {
        run();
        benchmark::DoNotOptimize(sinkValue());
        reset();
    }
    reportUnits(state, shape.size());
}

// Controller::process, then flushGraph.
void hostWalk(benchmark::State& state, WalkShape kind)
{
    const GraphShape shape = walkShapeFor(state, kind);
    HostGraph graph(shape);
    Oskan::DataFlow::Controller controller;
    graph.handTo(controller);
    timeRuns(
        state, shape, [&] { controller.process(); }, [&] { controller.flushGraph(); },
        [&] { return graph.sink().accumulator(); });
}

// The walk's calls on the nodes without the walk (CallReplay), then flush on every node.
void hostCalls(benchmark::State& state, WalkShape kind)
{
    const GraphShape shape = walkShapeFor(state, kind);
    HostGraph graph(shape);
    CallReplay replay(shape, graph.nodePointers());
    timeRuns(
        state, shape, [&] { replay.run(); }, [&] { replay.flush(); }, [&] { return graph.sink().accumulator(); });
}

// Runs `perNode` on every node in producer order, then `reset` on every node.
template <class PerNode, class Reset>
void timeNodeLoops(benchmark::State& state, WalkShape kind, PerNode perNode, Reset reset)
{
    const GraphShape shape = walkShapeFor(state, kind);
    HostGraph graph(shape);
    timeRuns(
        state, shape,
        [&] {
            for (std::size_t node = 0; node < graph.size(); ++node)
                perNode(graph.node(node));
        },
        [&] {
            for (std::size_t node = 0; node < graph.size(); ++node)
                reset(graph.node(node));
        },
        [&] { return graph.sink().accumulator(); });
}

// The floor: each node's own work, then every node's outputs cleared.
void hostFloor(benchmark::State& state, WalkShape kind)
{
    timeNodeLoops(state, kind, [](HostNode& node) { node.work(); }, [](HostNode& node) { node.clearOutputs(); });
}

// The node's process (its input hooks around the work) in place of the work alone.
void hostProcess(benchmark::State& state, WalkShape kind)
{
    timeNodeLoops(state, kind, [](HostNode& node) { node.process(); }, [](HostNode& node) { node.clearOutputs(); });
}

// process, then flush (its connectors' hooks) in place of clearing the outputs.
void hostProcessFlush(benchmark::State& state, WalkShape kind)
{
    timeNodeLoops(state, kind, [](HostNode& node) { node.process(); }, [](HostNode& node) { node.flush(); });
}

template <class Peer>
void timePeer(benchmark::State& state, const GraphShape& shape, Peer& peer)
{
    timeRuns(
        state, shape, [&] { peer.run(); }, [] {}, [&] { return peer.sinkValue(); });
}

// function_nodes for a chain, continue_nodes for the other shapes.
template <class... Policy>
void hostFlowGraph(benchmark::State& state, WalkShape kind)
{
    const GraphShape shape = walkShapeFor(state, kind);
    if (kind == WalkShape::eChain) {
        HostChainFlowGraph<Policy...> peer(shape.size());
        timePeer(state, shape, peer);
    } else {
        HostDagFlowGraph<Policy...> peer(shape);
        timePeer(state, shape, peer);
    }
}

const bool registered = [] {
    registerWalkShapes("host", "walk", hostWalk);
    registerWalkShapes("host", "calls", hostCalls);
    registerWalkShapes("host", "floor", hostFloor);
    registerWalkShapes("host", "process", hostProcess);
    registerWalkShapes("host", "process_flush", hostProcessFlush);
    registerWalkShapes("host", "flow_graph", hostFlowGraph<>);
    registerWalkShapes("host", "lightweight", hostFlowGraph<tbb::flow::lightweight>);
    return true;
}();

} // namespace
} // namespace OskanBench
