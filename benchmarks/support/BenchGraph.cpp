#include "BenchGraph.h"

#include <oskan/data_flow/connectors/Connect.h>

namespace OskanBench {

BenchGraph::BenchGraph(const GraphShape& shape)
{
    nodes_.reserve(shape.size());
    for (std::size_t index = 0; index < shape.size(); ++index) {
        const std::vector<std::size_t>& producers = shape.producersOf(index);
        nodes_.push_back(std::make_unique<SumNode>(producers.size()));
        for (std::size_t input = 0; input < producers.size(); ++input)
            Oskan::DataFlow::Connect(nodes_.back()->inputAt(input), nodes_[producers[input]]->result());
    }
}

} // namespace OskanBench
