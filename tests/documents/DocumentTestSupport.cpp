/*
 * Prepares and checks the library around each document test, builds graphs node by node, and turns
 * graphs into text and back. A node added to an OwnedGraph is made from its registered record, so
 * SetUp must have registered the types before. It is then owned, named, remembered with its type
 * and handed to the controller, which gives saving what it needs.
 */
#include "documents/DocumentTestSupport.h"

#include <sstream>

namespace OskanDocumentTest {

namespace DocumentTypes = OskanTest::DocumentTypes;

void DocumentTest::SetUp()
{
    LibraryTest::SetUp();
    DocumentTypes::registerAll(*Oskan::DataFlow::NodeLibrarian::Instance());
}

void DocumentTest::TearDown()
{
    // Counted before the base class's TearDown, while the library still runs.
    EXPECT_EQ(DocumentTypes::liveNodes(), 0) << "test nodes are left alive";
    LibraryTest::TearDown();
}

OwnedGraph::~OwnedGraph()
{
    // The controller forgets the nodes and the links are cut first; the unique_ptrs destroy the
    // nodes after this body.
    controller.removeAllNodes();
    for (const std::unique_ptr<Node>& node : nodes)
        node->disconnect();
}

Node& OwnedGraph::addNode(const char* clientID, unsigned version, const char* name)
{
    const Oskan::DataFlow::NodeMetaData& type = DocumentTypes::record(clientID, version);
    nodes.emplace_back(
        Oskan::DataFlow::NodeLibrarian::Instance()->createNodeByMetadata(&type, Oskan::DataFlow::eCPUTarget));
    Node& node = *nodes.back();
    node.setName(name);
    types.remember(node, type);
    controller.addNode(&node);
    return node;
}

std::string savedText(const Controller& controller, const NodeTypes& types)
{
    std::ostringstream stream;
    Oskan::DataFlow::GraphDocument::save(stream, controller, types);
    return stream.str();
}

std::string savedText(const Node& sink, const NodeTypes& types)
{
    std::ostringstream stream;
    Oskan::DataFlow::GraphDocument::save(stream, sink, types);
    return stream.str();
}

LoadedGraph loadText(const std::string& text, Controller& controller)
{
    std::istringstream stream(text);
    return Oskan::DataFlow::GraphDocument::load(stream, controller, Oskan::DataFlow::eCPUTarget);
}

std::string writtenText(const Oskan::DataFlow::ParameterBase& parameter)
{
    std::ostringstream stream;
    parameter.write(stream);
    return stream.str();
}

} // namespace OskanDocumentTest
