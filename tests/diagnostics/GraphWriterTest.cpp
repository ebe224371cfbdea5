// The reachable-node walk, the order of the graph writer, and the writer objects.

#include "TestGraph.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/diagnostics/GraphWriter.h>
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace OskanTest {
namespace {

using Oskan::DataFlow::GraphWriter;
using Oskan::DataFlow::Node;
namespace NodeDebugUtils = Oskan::DataFlow::NodeDebugUtils;

using GraphWriterTest = LibraryTest;

const std::string kSeparator = std::string(42, '=') + "\n";

std::vector<std::string> namesOf(const NodeDebugUtils::NodeList& nodes)
{
    std::vector<std::string> names;
    for (const Node* node : nodes)
        names.push_back(toStd(node->name()));
    return names;
}

// The separators around the dumps of the named nodes, in that order.
std::string graphOf(const TestGraph& graph, const std::vector<std::string>& order)
{
    std::ostringstream text;
    text << kSeparator;
    for (const std::string& name : order)
        text << graph[name];
    text << kSeparator;
    return text.str();
}

const GraphSpec kSingle = {{{"A", 0, 0}}, {}};

const GraphSpec kChain = {{{"A", 1, 1}, {"B", 1, 1}, {"C", 1, 1}}, {{"A", 0, "B", 0}, {"B", 0, "C", 0}}};

const GraphSpec kDiamond = {{{"A", 0, 2}, {"B", 1, 1}, {"C", 1, 1}, {"D", 2, 0}},
                            {{"A", 0, "B", 0}, {"A", 1, "C", 0}, {"B", 0, "D", 0}, {"C", 0, "D", 1}}};

// P has an input without a peer, Q one more, and both have an output without a peer.
const GraphSpec kLooseEnds = {{{"P", 1, 2}, {"Q", 2, 0}}, {{"P", 1, "Q", 0}}};

// S feeds itself and T.
const GraphSpec kSelfLoop = {{{"S", 1, 2}, {"T", 1, 0}}, {{"S", 0, "S", 0}, {"S", 1, "T", 0}}};

// R feeds A; A and B feed each other; B feeds C.
const GraphSpec kCycleWithTails = {{{"R", 0, 1}, {"A", 2, 1}, {"B", 1, 2}, {"C", 1, 0}},
                                   {{"R", 0, "A", 1}, {"B", 0, "A", 0}, {"A", 0, "B", 0}, {"B", 1, "C", 0}}};

struct OrderCase
{
    const char* title;
    const GraphSpec& graph;
    const char* start;
    std::vector<std::string> reachable;
    std::vector<std::string> written;
};

// Orders worked out by hand from the walk (the node pushed last is visited next) and the queue
// (the front node is written once its producers are; a cycle forces the front node).
const OrderCase kOrderCases[] = {
    {"single node", kSingle, "A", {"A"}, {"A"}},
    {"chain from its middle", kChain, "B", {"B", "C", "A"}, {"A", "B", "C"}},
    {"chain from its sink", kChain, "C", {"C", "B", "A"}, {"A", "B", "C"}},
    {"diamond from its source", kDiamond, "A", {"A", "C", "D", "B"}, {"A", "C", "B", "D"}},
    {"diamond from its sink", kDiamond, "D", {"D", "C", "A", "B"}, {"A", "B", "C", "D"}},
    {"diamond from a side", kDiamond, "B", {"B", "D", "C", "A"}, {"A", "B", "C", "D"}},
    // Were Q's loose input unsatisfied, the stalled queue would force Q first.
    {"connectors without a peer", kLooseEnds, "Q", {"Q", "P"}, {"P", "Q"}},
    {"self loop from its owner", kSelfLoop, "S", {"S", "T"}, {"S", "T"}},
    {"self loop from its consumer", kSelfLoop, "T", {"T", "S"}, {"T", "S"}},
    {"cycle from its feeding tail", kCycleWithTails, "R", {"R", "A", "B", "C"}, {"R", "A", "B", "C"}},
    {"cycle from its fed tail", kCycleWithTails, "C", {"C", "B", "A", "R"}, {"R", "C", "B", "A"}},
};

TEST_F(GraphWriterTest, ReachableNodesAndWriteOrderDependOnTheStartNode)
{
    for (const OrderCase& c : kOrderCases)
    {
        SCOPED_TRACE(c.title);
        const TestGraph graph(c.graph);
        const Node* start = &graph[c.start];
        EXPECT_EQ(namesOf(NodeDebugUtils::getReachableNodes(start)), c.reachable);
        EXPECT_EQ(writtenGraph(start), graphOf(graph, c.written));
    }
}

TEST_F(GraphWriterTest, NullStartGivesNoNodesAndTwoSeparators)
{
    EXPECT_TRUE(NodeDebugUtils::getReachableNodes(nullptr).empty());
    EXPECT_EQ(writtenGraph(nullptr), kSeparator + kSeparator);
    std::ostringstream text;
    text << GraphWriter(nullptr);
    EXPECT_EQ(text.str(), kSeparator + kSeparator);
}

TEST_F(GraphWriterTest, GraphWriterInsertionWritesTheGraphAndChains)
{
    const TestGraph graph(kDiamond);
    for (const std::string start : {"A", "D"})
    {
        std::ostringstream text;
        text << GraphWriter(&graph[start]) << "end";
        EXPECT_EQ(text.str(), writtenGraph(&graph[start]) + "end");
        EXPECT_EQ(GraphWriter(&graph[start]).pNode(), &graph[start]);
    }
}

// The writer is made implicitly from a node pointer (const or not), and a null pointer still
// picks its one constructor.
static_assert(std::is_convertible_v<Node*, GraphWriter>, "a Node* converts to a GraphWriter");
static_assert(std::is_convertible_v<const Node*, GraphWriter>, "a const Node* converts to a GraphWriter");
static_assert(std::is_constructible_v<GraphWriter, std::nullptr_t>, "GraphWriter(nullptr) is not ambiguous");

TEST_F(GraphWriterTest, AWriterCopyInitialisedFromANodePointerWritesItsGraph)
{
    const TestGraph graph(kChain);
    Node* start = &graph["B"];
    const GraphWriter writer = start;
    EXPECT_EQ(writer.pNode(), start);
    std::ostringstream text;
    text << writer;
    EXPECT_EQ(text.str(), writtenGraph(start));
}

// A dump that fails part way: the text so far stays, the closing separator is missing, and the
// fixture finds every working container released.
class FailingDumpNode : public NamedNode
{
public:
    using NamedNode::NamedNode;
    void debugWrite(std::ostream& stream) const override
    {
        stream << "partial";
        throw std::runtime_error("dump failed");
    }
};

TEST_F(GraphWriterTest, ExceptionFromADumpPassesOnAndKeepsTheTextWritten)
{
    NamedNode source("Source", {}, {"out"});
    FailingDumpNode failing("Failing", {"in"}, {});
    Oskan::DataFlow::Connect(source.out(0), failing.in(0));

    std::ostringstream text;
    EXPECT_THROW(NodeDebugUtils::writeGraph(text, &failing), std::runtime_error);
    std::ostringstream sourceDump;
    sourceDump << source;
    EXPECT_EQ(text.str(), kSeparator + sourceDump.str() + "partial");
}

// Names are written byte for byte: a line break in a name breaks the dump's line there.
TEST_F(GraphWriterTest, NamesWithLineBreaksAreWrittenRaw)
{
    NamedNode source("two\nlines", {}, {"out\nput"});
    NamedNode sink("Sink", {"in"}, {});
    Oskan::DataFlow::Connect(source.out(0), sink.in(0));
    std::ostringstream text;
    text << GraphWriter(&sink);
    EXPECT_EQ(
        text.str(),
        kSeparator + "Node two\nlines [0]\n  0 inputs\n  1 outputs\n  two\nlines [0] : out\nput -> Sink [0] : in\n" +
            "Node Sink [0]\n  1 inputs\n  two\nlines [0] : out\nput -> Sink [0] : in\n  0 outputs\n" + kSeparator);
}

} // namespace
} // namespace OskanTest
