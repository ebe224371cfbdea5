// Graph walk over chains and a reduction tree of trivial nodes: the controller's process and
// flushGraph, a tbb::flow::graph of the same shape running the same node work in a 2-thread
// arena, and the floor, a loop calling each node's process and flush directly.
#include "support/BenchGraph.h"
#include "support/FlowGraphPeer.h"
#include "support/GraphShape.h"
#include "support/Reporting.h"

namespace OskanBench {
namespace {

constexpr std::size_t kTreeDepth = 6;

GraphShape shapeFor(const benchmark::State& state, bool tree)
{
    return tree ? GraphShape::reductionTree(kTreeDepth) : GraphShape::chain(std::size_t(state.range(0)));
}

void walkFloor(benchmark::State& state, bool tree)
{
    BenchGraph graph(shapeFor(state, tree));
    for (auto _ : state) {
        for (std::size_t node = 0; node < graph.size(); ++node)
            graph.process(node);
        benchmark::DoNotOptimize(graph.sink().result().value());
        for (std::size_t node = 0; node < graph.size(); ++node)
            graph.flush(node);
    }
    reportUnits(state, graph.size());
}

void walkFlowGraph(benchmark::State& state, bool tree)
{
    BenchGraph graph(shapeFor(state, tree));
    FlowGraphPeer<BenchGraph> flow(shapeFor(state, tree), graph);
    for (auto _ : state) {
        flow.run();
        benchmark::DoNotOptimize(graph.sink().result().value());
    }
    reportUnits(state, graph.size());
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
    registerWalk("floor", walkFloor);
    registerWalk("flow_graph", walkFlowGraph);
    return true;
}();

} // namespace
} // namespace OskanBench
