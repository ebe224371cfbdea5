#pragma once

#include "GraphShape.h"
#include "SumNode.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Oskan {
namespace DataFlow {
class Controller;
}
} // namespace Oskan

namespace OskanBench {

// SumNodes linked in the given shape. Also serves the peers as their unit of work:
// process(i) and flush(i) run node i's own processing and flushing, nothing more.
class BenchGraph
{
public:
    explicit BenchGraph(const GraphShape& shape);
    BenchGraph(const BenchGraph&) = delete;
    BenchGraph& operator=(const BenchGraph&) = delete;

    std::size_t size() const { return nodes_.size(); }
    SumNode& node(std::size_t index) { return *nodes_[index]; }
    SumNode& sink() { return *nodes_.back(); }
    SumNode& source() { return *nodes_.front(); }

    // Adds every node to the controller and makes the last one its sink.
    void handTo(Oskan::DataFlow::Controller& controller);
    // Whether the sink holds the result of a complete run: every SumNode adds one to the sum
    // of its inputs, so in a chain or a tree the sink's value is the number of nodes.
    bool sinkHoldsCompleteResult();

    void process(std::size_t index) { nodes_[index]->process(); }
    void flush(std::size_t index) { nodes_[index]->flush(); }

private:
    std::vector<std::unique_ptr<SumNode>> nodes_;
};

} // namespace OskanBench
