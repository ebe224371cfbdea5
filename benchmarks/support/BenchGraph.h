#pragma once

#include "GraphShape.h"
#include "ShapedGraph.h"
#include "SumNode.h"

#include <cstddef>

namespace OskanBench {

// SumNodes linked in the given shape, each with one output per consumer (at least one). Also
// serves the peers as their unit of work: process(i) and flush(i) run node i's own processing
// and flushing, nothing more.
class BenchGraph : public ShapedGraph<SumNode>
{
public:
    explicit BenchGraph(const GraphShape& shape);

    SumNode& source() { return node(0); }

    // Whether the sink holds the result of a complete run: every SumNode adds one to the sum
    // of its inputs (so in a chain or a tree the sink's value is the number of nodes).
    bool sinkHoldsCompleteResult();

    void process(std::size_t index) { node(index).process(); }
    void flush(std::size_t index) { node(index).flush(); }

private:
    double expectedSinkValue_;
};

} // namespace OskanBench
