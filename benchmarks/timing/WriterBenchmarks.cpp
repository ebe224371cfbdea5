// The graph writer on chains of 1,000, 4,000 and 16,000 nodes into a discarding stream, started
// from the sink (every node then waits for producers found later) and from the source.
#include "support/BenchGraph.h"
#include "support/DiscardBuffer.h"
#include "support/GraphShape.h"
#include "support/Reporting.h"

#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <ostream>

namespace OskanBench {
namespace {

void writeChain(benchmark::State& state, bool fromSink)
{
    BenchGraph graph(GraphShape::chain(std::size_t(state.range(0))));
    DiscardBuffer buffer;
    std::ostream stream(&buffer);
    const Oskan::DataFlow::Node* start = fromSink ? &graph.sink() : &graph.source();
    for (auto _ : state)
        Oskan::DataFlow::NodeDebugUtils::writeGraph(stream, start);
    reportUnits(state, graph.size());
}

const bool registered = [] {
    for (bool fromSink : {true, false})
        benchmark::RegisterBenchmark(fromSink ? "write/from_sink" : "write/from_source", writeChain, fromSink)
            ->ArgName("nodes")
            ->Arg(1000)
            ->Arg(4000)
            ->Arg(16000)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
} // namespace OskanBench
