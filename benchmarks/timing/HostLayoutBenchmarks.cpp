// The graph walk in the layout most hosts use (HostNode: every connector a heap object of its
// own), against peers doing the same work (HostWork) on the same shapes: tbb::flow::graphs of
// function_nodes (chains) or continue_nodes (tree, diamond) in the 2-thread peer arena, in the
// default and in the lightweight policy, with the node state in a plain vector; and the floor,
// a loop calling each host node's own work in producer order, then clearing its outputs.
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

// Each node's own work in producer order, then every node's outputs cleared.
void hostFloor(benchmark::State& state, WalkShape kind)
{
    const GraphShape shape = walkShapeFor(state, kind);
    HostGraph graph(shape);
    timeRuns(
        state, shape,
        [&] {
            for (std::size_t node = 0; node < graph.size(); ++node)
                graph.node(node).work();
        },
        [&] {
            for (std::size_t node = 0; node < graph.size(); ++node)
                graph.node(node).clearOutputs();
        },
        [&] { return graph.sink().accumulator(); });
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
    registerWalkShapes("host", "floor", hostFloor);
    registerWalkShapes("host", "flow_graph", hostFlowGraph<>);
    registerWalkShapes("host", "lightweight", hostFlowGraph<tbb::flow::lightweight>);
    return true;
}();

} // namespace
} // namespace OskanBench
