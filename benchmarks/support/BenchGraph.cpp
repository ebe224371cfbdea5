/*
 * Builds a SumNode graph and predicts, on plain doubles, what its sink must hold after one run.
 */
#include "BenchGraph.h"

#include <memory>
#include <vector>

namespace OskanBench {

namespace {

double sinkValueOfOneRun(const GraphShape& shape)
{
    std::vector<double> values(shape.size(), 1.0);
    for (std::size_t node = 0; node < shape.size(); ++node) {
        // Producers have lower numbers, so their values are already final; a chain of 3 gives 1,
        // 2, 3.
        for (std::size_t producer : shape.producersOf(node))
            values[node] += values[producer];
    }
    return values[shape.sink()];
}

} // namespace

BenchGraph::BenchGraph(const GraphShape& shape)
    : ShapedGraph(shape,
                  [](std::size_t, std::size_t inputs, std::size_t outputs) {
                      return std::make_unique<SumNode>(inputs, outputs);
                  }),
      expectedSinkValue_(sinkValueOfOneRun(shape))
{
}

bool BenchGraph::sinkHoldsCompleteResult()
{
    // hasData comes first because a flushed output still keeps its old double.
    return sink().result().hasData() && sink().result().value() == expectedSinkValue_;
}

} // namespace OskanBench
