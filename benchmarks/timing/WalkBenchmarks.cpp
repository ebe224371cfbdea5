// Graph walk over chains and a reduction tree of trivial nodes: the controller's process and
// flushGraph, a tbb::flow::graph of the same shape running the same node work in a 2-thread
// arena, and the floor, a loop calling each node's process and flush directly.
#include "support/BenchGraph.h"
#include "support/FlowGraphPeer.h"
#include "support/GraphShape.h"
#include "support/Reporting.h"

#include <oskan/data_flow/controllers/Controller.h>

namespace OskanBench {
namespace {

constexpr std::size_t kTreeDepth = 6;

GraphShape shapeFor(const benchmark::State& state, bool tree)
{
    return tree ? GraphShape::reductionTree(kTreeDepth) : GraphShape::chain(std::size_t(state.range(0)));
}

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

void walkController(benchmark::State& state, bool tree)
{
    BenchGraph graph(shapeFor(state, tree));
    Oskan::DataFlow::Controller controller;
    graph.handTo(controller);
    timeRuns(state, graph, [&] { controller.process(); }, [&] { controller.flushGraph(); });
}

void walkFloor(benchmark::State& state, bool tree)
{
    BenchGraph graph(shapeFor(state, tree));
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

void walkFlowGraph(benchmark::State& state, bool tree)
{
    BenchGraph graph(shapeFor(state, tree));
    FlowGraphPeer<BenchGraph> flow(shapeFor(state, tree), graph);
    timeRuns(state, graph, [&] { flow.run(); }, [&] { flow.flush(); });
}

void registerWalk(const char* name, void (*function)(benchmark::State&, bool))
{
    const std::string prefix = name;
    benchmark::RegisterBenchmark(("chain/" + prefix).c_str(), function, false)
        ->ArgName("nodes")->Arg(10)->Arg(100)->Arg(1000)->UseRealTime();
    benchmark::RegisterBenchmark(("tree/" + prefix).c_str(), function, true)
        ->ArgName("depth")->Arg(kTreeDepth)->UseRealTime();
}

const bool registered = [] {
    registerWalk("walk", walkController);
    registerWalk("floor", walkFloor);
    registerWalk("flow_graph", walkFlowGraph);
    return true;
}();

} // namespace
} // namespace OskanBench
