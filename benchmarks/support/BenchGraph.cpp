#include "BenchGraph.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/controllers/Controller.h>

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

void BenchGraph::handTo(Oskan::DataFlow::Controller& controller)
{
    for (const std::unique_ptr<SumNode>& node : nodes_)
        controller.addNode(node.get());
    controller.setSinkNode(&sink());
}

bool BenchGraph::sinkHoldsCompleteResult()
{
    return sink().result().hasData() && sink().result().value() == double(size());
}

} // namespace OskanBench
