#pragma once

#include "GraphShape.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/controllers/Controller.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace OskanBench {

// Nodes of type `NodeType` linked in the given shape, made one after the other in producer order:
// each node has one input per producer and one output per consumer (at least one), made by
// `makeNode(index, inputCount, outputCount)`. `NodeType` provides inputAt(i) and outputAt(i).
template <class NodeType>
class ShapedGraph
{
public:
    template <class MakeNode>
    ShapedGraph(const GraphShape& shape, MakeNode makeNode)
    {
        const std::vector<std::size_t> consumers = shape.consumerCounts();
        std::vector<std::size_t> outputsLinked(shape.size(), 0);
        nodes_.reserve(shape.size());
        for (std::size_t index = 0; index < shape.size(); ++index) {
            const std::vector<std::size_t>& producers = shape.producersOf(index);
            nodes_.push_back(makeNode(index, producers.size(), std::max<std::size_t>(1, consumers[index])));
            for (std::size_t input = 0; input < producers.size(); ++input) {
                const std::size_t producer = producers[input];
                Oskan::DataFlow::Connect(nodes_.back()->inputAt(input),
                                         nodes_[producer]->outputAt(outputsLinked[producer]++));
            }
        }
    }

    ShapedGraph(const ShapedGraph&) = delete;
    ShapedGraph& operator=(const ShapedGraph&) = delete;

    std::size_t size() const { return nodes_.size(); }
    NodeType& node(std::size_t index) { return *nodes_[index]; }
    NodeType& sink() { return *nodes_.back(); }
    std::vector<Oskan::DataFlow::Node*> nodePointers() const
    {
        std::vector<Oskan::DataFlow::Node*> pointers;
        for (const std::unique_ptr<NodeType>& node : nodes_)
            pointers.push_back(node.get());
        return pointers;
    }

    // Adds every node to the controller, in producer order, and makes the last one its sink.
    void handTo(Oskan::DataFlow::Controller& controller)
    {
        for (const std::unique_ptr<NodeType>& node : nodes_)
            controller.addNode(node.get());
        controller.setSinkNode(&sink());
    }

private:
    std::vector<std::unique_ptr<NodeType>> nodes_;
};

} // namespace OskanBench
