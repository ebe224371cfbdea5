#pragma once

#include "support/TestConnectors.h"

#include <oskan/data_flow/nodes/Node.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace OskanTest {

String toString(const std::string& text);
std::string toStd(const String& text);

// The text NodeDebugUtils::writeGraph writes for `start`.
std::string writtenGraph(const Oskan::DataFlow::Node* start);

// A node whose inputs and outputs bear the given names; it owns them.
class NamedNode : public Oskan::DataFlow::Node
{
public:
    NamedNode(const std::string& name, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);

    TestInput& in(std::size_t i) { return *inputs_.at(i); }
    TestOutput& out(std::size_t i) { return *outputs_.at(i); }

private:
    std::vector<std::unique_ptr<TestInput>> inputs_;
    std::vector<std::unique_ptr<TestOutput>> outputs_;
};

struct NodeSpec
{
    // Inputs "in0", "in1", ... and outputs "out0", ...
    NodeSpec(std::string name, std::size_t inputs, std::size_t outputs);
    NodeSpec(std::string name, std::vector<std::string> inputs, std::vector<std::string> outputs);

    std::string name;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};

// Output `output` of node `producer` linked to input `input` of node `consumer` (node keys as
// TestGraph::operator[] takes them).
struct LinkSpec
{
    std::string producer;
    std::size_t output;
    std::string consumer;
    std::size_t input;
};

struct GraphSpec
{
    std::vector<NodeSpec> nodes;
    std::vector<LinkSpec> links;
};

// Owns the nodes of a test graph. Before any node goes, every link is cleared one side at a
// time, so that links only one side knows leave nothing dangling.
class TestGraph
{
public:
    TestGraph() = default;
    explicit TestGraph(const GraphSpec& shape);
    TestGraph(const TestGraph&) = delete;
    TestGraph& operator=(const TestGraph&) = delete;
    ~TestGraph();

    NamedNode& add(const NodeSpec& shape);
    // "name" is the first node of that name, "name#k" the k-th one counted from 0, so "#1" is
    // the second node with an empty name. Throws when there is none.
    NamedNode& operator[](const std::string& key) const;
    NamedNode& at(std::size_t i) const { return *nodes_.at(i); }
    std::size_t size() const { return nodes_.size(); }

    void link(const LinkSpec& shape) const;

private:
    std::vector<std::unique_ptr<NamedNode>> nodes_;
};

} // namespace OskanTest
