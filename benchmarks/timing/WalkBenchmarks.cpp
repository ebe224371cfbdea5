// Graph walk over chains, a reduction tree and a diamond of trivial nodes: the controller's
// process and flushGraph, tbb::flow::graphs of the same shape running the same node work in a
// 2-thread arena (default and lightweight policy), and the floor, a loop calling each node's
// process and flush directly.
#include "support/BenchGraph.h"
#include "support/FlowGraphPeer.h"
#include "support/Reporting.h"
#include "support/WalkShapes.h"

#include <oskan/data_flow/controllers/Controller.h>

namespace OskanBench {
namespace {

// Runs `processAll` once untimed to check that it computes the whole graph, then times it
// followed by `flushAll`.
template <class ProcessAll, class FlushAll>
void timeRuns(benchmark::State& state, BenchGraph& graph, ProcessAll processAll, FlushAll flushAll)
{
    processAll();
    if (!graph.sinkHoldsCompleteResult())
        state.SkipWithError("the run did not compute the whole graph");
    flushAll();
    for (auto _ : state) {
        processAll();
        benchmark::DoNotOptimize(graph.sink().result().value());
        flushAll();
    }
    reportUnits(state, graph.size());
}

void walkController(benchmark::State& state, WalkShape shape)
{
    BenchGraph graph(walkShapeFor(state, shape));
    Oskan::DataFlow::Controller controller;
    graph.handTo(controller);
    timeRuns(state, graph, [&] { controller.process(); }, [&] { controller.flushGraph(); });
}

void walkFloor(benchmark::State& state, WalkShape shape)
{
    BenchGraph graph(walkShapeFor(state, shape));
    timeRuns(
        state, graph,
        [&] {
            for (std::size_t node = 0; node < graph.size(); ++node)
                graph.process(node);
        },
        [&] {
            for (std::size_t node = 0; node < graph.size(); ++node)
                graph.flush(node);
        });
}

template <class... Policy>
void walkFlowGraph(benchmark::State& state, WalkShape shape)
{
    BenchGraph graph(walkShapeFor(state, shape));
    FlowGraphPeer<BenchGraph, Policy...> flow(walkShapeFor(state, shape), graph);
    timeRuns(state, graph, [&] { flow.run(); }, [&] { flow.flush(); });
}

const bool registered = [] {
    registerWalkShapes("", "walk", walkController);
    registerWalkShapes("", "floor", walkFloor);
    registerWalkShapes("", "flow_graph", walkFlowGraph<>);
    registerWalkShapes("", "lightweight", walkFlowGraph<tbb::flow::lightweight>);
    return true;
}();

} // namespace
} // namespace OskanBench
