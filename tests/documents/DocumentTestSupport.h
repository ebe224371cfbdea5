#pragma once

#include "support/DocumentTestTypes.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/DataFlow.h>

#include <memory>
#include <string>
#include <vector>

namespace OskanDocumentTest {

using Oskan::DataFlow::Controller;
using Oskan::DataFlow::LoadedGraph;
using Oskan::DataFlow::Node;
using Oskan::DataFlow::NodeTypes;
using Oskan::DataFlow::String;

// Starts the library with the document test types registered; checks that no test node and no
// block of the core allocation is left when the test ends.
class DocumentTest : public OskanTest::LibraryTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// Nodes that a test makes itself through the librarian, with their types remembered; unlinked
// and destroyed with the object.
class OwnedGraph
{
public:
    OwnedGraph() = default;
    ~OwnedGraph();
    OwnedGraph(const OwnedGraph&) = delete;
    OwnedGraph& operator=(const OwnedGraph&) = delete;

    // A node of the type registered under `clientID` and `version`, named `name`, handed to the
    // controller.
    template <class NodeClass>
    NodeClass& add(const char* clientID, unsigned version, const char* name)
    {
        return dynamic_cast<NodeClass&>(addNode(clientID, version, name));
    }

    Node& addNode(const char* clientID, unsigned version, const char* name);

    Controller controller;
    NodeTypes types;
    std::vector<std::unique_ptr<Node>> nodes;
};

// The document of the controller's graph.
std::string savedText(const Controller& controller, const NodeTypes& types);
// The document of the graph reachable from `sink`.
std::string savedText(const Node& sink, const NodeTypes& types);
// The graph of `text`, handed to `controller`.
LoadedGraph loadText(const std::string& text, Controller& controller);
// The text that `parameter` writes.
std::string writtenText(const Oskan::DataFlow::ParameterBase& parameter);

} // namespace OskanDocumentTest
