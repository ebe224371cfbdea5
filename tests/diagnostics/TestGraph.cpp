/*
 * Builds graphs of named nodes from plain specs and takes them apart again, and turns library
 * strings and graph dumps into std::string for comparison. A TestGraph makes all nodes of a spec
 * first and resolves the links afterwards, since a link names its two ends by key and looks them
 * up among the nodes already made. Nodes stay in creation order, which decides what a key such as
 * "Twin#1" finds. A node owns its connectors and the graph owns its nodes, so references handed
 * out last no longer than the graph.
 */
#include "TestGraph.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <sstream>
#include <stdexcept>
#include <utility>

namespace OskanTest {

String toString(const std::string& text)
{
    return String(text.data(), text.size());
}

std::string toStd(const String& text)
{
    return std::string(text.data(), text.size());
}

std::string writtenGraph(const Oskan::DataFlow::Node* start)
{
    std::ostringstream text;
    Oskan::DataFlow::NodeDebugUtils::writeGraph(text, start);
    return text.str();
}

NamedNode::NamedNode(const std::string& name, const std::vector<std::string>& inputs,
                     const std::vector<std::string>& outputs)
    : Node(toString(name))
{
    for (const std::string& input : inputs)
    {
        inputs_.push_back(std::make_unique<TestInput>(toString(input), this));
        // The base class gets a raw pointer; the connector sits behind a unique_ptr, so its
        // address stays put while the vector grows.
        addInput(inputs_.back().get());
    }
    for (const std::string& output : outputs)
    {
        outputs_.push_back(std::make_unique<TestOutput>(toString(output), this));
        addOutput(outputs_.back().get());
    }
}

namespace {

std::vector<std::string> numbered(const char* prefix, std::size_t count)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

} // namespace

NodeSpec::NodeSpec(std::string name, std::size_t inputs, std::size_t outputs)
    : NodeSpec(std::move(name), numbered("in", inputs), numbered("out", outputs))
{}

NodeSpec::NodeSpec(std::string name, std::vector<std::string> inputs, std::vector<std::string> outputs)
    : name(std::move(name)), inputs(std::move(inputs)), outputs(std::move(outputs))
{}

TestGraph::TestGraph(const GraphSpec& shape)
{
    for (const NodeSpec& node : shape.nodes)
        add(node);
    for (const LinkSpec& link : shape.links)
        this->link(link);
}

TestGraph::~TestGraph()
{
    for (const auto& node : nodes_)
    {
        for (std::size_t i = 0; i < node->numberOfInputs(); ++i)
            node->in(i).connectWith(nullptr);
        for (std::size_t i = 0; i < node->numberOfOutputs(); ++i)
            node->out(i).connectWith(nullptr);
    }
}

NamedNode& TestGraph::add(const NodeSpec& shape)
{
    nodes_.push_back(std::make_unique<NamedNode>(shape.name, shape.inputs, shape.outputs));
    return *nodes_.back();
}

NamedNode& TestGraph::operator[](const std::string& key) const
{
    const std::size_t hash = key.rfind('#');
    const std::string name = key.substr(0, hash);
    // For "Twin#1" the name is "Twin" and skip is 1: the first Twin lowers it to 0 and the second
    // is returned. Without a '#' skip is 0. Nodes of other names don't count, because && stops
    // before the decrement.
    std::size_t skip = hash == std::string::npos ? 0 : std::stoul(key.substr(hash + 1));
    for (const auto& node : nodes_)
        if (toStd(node->name()) == name && skip-- == 0)
            return *node;
    throw std::out_of_range("no test node " + key);
}

void TestGraph::link(const LinkSpec& shape) const
{
    Oskan::DataFlow::Connect((*this)[shape.producer].out(shape.output), (*this)[shape.consumer].in(shape.input));
}

} // namespace OskanTest
