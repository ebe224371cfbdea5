// The text layouts of a node, a parameter, a parameter set and a metadata record.

#include "TestGraph.h"
#include "support/LibraryTest.h"
#include "support/TestParameter.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>
#include <oskan/data_flow/nodes/Node.h>
#include <oskan/data_flow/parameters/ParameterSet.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <ios>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace OskanTest {
namespace {

using Oskan::DataFlow::NodeMetaData;
using Oskan::DataFlow::ParameterSet;

// Pins the exact text that stream insertion yields for nodes, parameters, parameter sets and
// metadata records. Most checks go through dump(), which inserts an object into a fresh string
// stream, so neither format flags nor earlier text carry over; tests about flags, chaining or
// failing output keep a stream of their own. Table cases build a TestGraph from a GraphSpec and
// dump one of its nodes. The last tests override the virtual debugWrite and make an identifier
// lookup throw, to show who decides the text and what stays in the stream.
template <class T>
std::string dump(const T& object)
{
    std::ostringstream text;
    text << object;
    return text.str();
}

using TextDumpTest = LibraryTest;

struct NodeDumpCase
{
    const char* title;
    GraphSpec graph;
    // Key for TestGraph::operator[], not always a plain name: "Twin#1" picks the second node
    // called Twin and "#0" the first one with an empty name.
    const char* dumped;
    std::string expected;
};

// Header, input count, one line per input, output count, one line per output; every connection
// reads from producer to consumer, and the counts are always followed by plural words.
TEST_F(TextDumpTest, NodeDumpListsEveryConnectionFromProducerToConsumer)
{
    // Links are listed out of order on purpose. In the Split case output 0 goes to input 1 and
    // output 1 to input 0, so the expected lines x -> q, then y -> p, follow the dumped node's own
    // connector index and not the peer's.
    const NodeDumpCase cases[] = {
        {"no connectors", {{{"Empty", 0, 0}}, {}}, "Empty", "Node Empty [0]\n  0 inputs\n  0 outputs\n"},
        {"one input, one output",
         {{{"Reader", {}, {"image"}}, {"Blur", {"source"}, {"result"}}, {"Writer", {"source"}, {}}},
          {{"Reader", 0, "Blur", 0}, {"Blur", 0, "Writer", 0}}},
         "Blur",
         "Node Blur [0]\n  1 inputs\n  Reader [0] : image -> Blur [0] : source\n"
         "  1 outputs\n  Blur [0] : result -> Writer [0] : source\n"},
        {"two inputs in index order",
         {{{"Left", {}, {"out"}}, {"Right", {}, {"out"}}, {"Mix", {"a", "b"}, {}}},
          {{"Right", 0, "Mix", 0}, {"Left", 0, "Mix", 1}}},
         "Mix",
         "Node Mix [0]\n  2 inputs\n  Right [0] : out -> Mix [0] : a\n  Left [0] : out -> Mix [0] : b\n"
         "  0 outputs\n"},
        {"two outputs in index order",
         {{{"Split", {}, {"x", "y"}}, {"Sink", {"p", "q"}, {}}}, {{"Split", 0, "Sink", 1}, {"Split", 1, "Sink", 0}}},
         "Split",
         "Node Split [0]\n  0 inputs\n  2 outputs\n  Split [0] : x -> Sink [0] : q\n"
         "  Split [0] : y -> Sink [0] : p\n"},
        {"two nodes of one name, each with its own index",
         {{{"Twin", {}, {"out"}}, {"Twin", {"in"}, {}}}, {{"Twin#0", 0, "Twin#1", 0}}},
         "Twin#1",
         "Node Twin [1]\n  1 inputs\n  Twin [0] : out -> Twin [1] : in\n  0 outputs\n"},
        {"connectors without a peer",
         {{{"Lone", {"in"}, {"out"}}}, {}},
         "Lone",
         "Node Lone [0]\n  1 inputs\n  <unconnected> : <unconnected> -> Lone [0] : in\n"
         "  1 outputs\n  Lone [0] : out -> <unconnected> : <unconnected>\n"},
        {"empty names",
         {{{"", {}, {""}}, {"", {""}, {}}}, {{"#0", 0, "#1", 0}}},
         "#0",
         "Node  [0]\n  0 inputs\n  1 outputs\n   [0] :  ->  [1] : \n"},
    };
    for (const NodeDumpCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        // Built anew for each case; its destructor clears the links before the nodes go.
        const TestGraph graph(c.graph);
        EXPECT_EQ(dump(graph[c.dumped]), c.expected);
    }
}

struct MetaDataDumpCase
{
    const char* title;
    NodeMetaData record;
    std::string expected;
};

TEST_F(TextDumpTest, MetaDataDumpIsOneLineWithTheVersionOnlyWhenGiven)
{
    // Whether a version was given decides, not its value: the three-argument record has no version
    // field at all, while an explicit 0 still prints version(0). Description and client ID keep
    // their empty parentheses in both forms.
    const MetaDataDumpCase cases[] = {
        {"without a version", NodeMetaData("Blur", "filters", "example"),
         "name(Blur) namespace(filters) vendor(example) description() clientID()"},
        {"version 0", NodeMetaData("Blur", "filters", "example", 0, "blurs an image", "blur"),
         "name(Blur) namespace(filters) vendor(example) version(0) description(blurs an image) clientID(blur)"},
        {"version 2", NodeMetaData("Blur", "filters", "example", 2, "blurs an image", "blur"),
         "name(Blur) namespace(filters) vendor(example) version(2) description(blurs an image) clientID(blur)"},
        {"empty strings", NodeMetaData("", "", "", 7, "", ""),
         "name() namespace() vendor() version(7) description() clientID()"},
    };
    for (const MetaDataDumpCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(dump(c.record), c.expected);
    }
}

TEST_F(TextDumpTest, ParameterSetWritesEachParameterOnItsOwnLine)
{
    ParameterSet parameters;
    // An empty set writes nothing, not even a line break.
    EXPECT_EQ(dump(parameters), "");

    parameters.insert(boost::make_shared<TestParameter>("gain", 3));
    parameters.insert(boost::make_shared<TestParameter>("size", -5));
    EXPECT_EQ(dump(parameters), "gain=3\nsize=-5\n");
    // The line break belongs to the set: the same parameter dumped alone ends right after its
    // value.
    EXPECT_EQ(dump(*parameters.parameter(1)), "size=-5");
}

// Counts and version numbers go through the stream's integer format, so hex flags show.
TEST_F(TextDumpTest, NumbersFollowTheStreamsIntegerFormat)
{
    // Ten inputs, because 10 is the first count whose hex form, a, differs from its decimal one.
    const NamedNode wide("Wide", std::vector<std::string>(10, "in"), {});
    std::ostringstream text;
    // The hex flag is set once, before the node, so the record shows 26 as 1a only if the node's
    // dump leaves the stream's flags as it found them.
    text << std::hex << wide << NodeMetaData("Blur", "filters", "example", 26, "", "");
    EXPECT_NE(text.str().find("  a inputs\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(" version(1a) "), std::string::npos) << text.str();
}

TEST_F(TextDumpTest, InsertionsChain)
{
    const NamedNode node("Blur", {"in"}, {"out"});
    ParameterSet parameters;
    parameters.insert(boost::make_shared<TestParameter>("gain", 3));
    const NodeMetaData record("Blur", "filters", "example");

    std::ostringstream text;
    // The bars mark where each insertion ends: the lone parameter gives "gain=3|", the set
    // "gain=3", a line break and then the bar.
    text << node << '|' << *parameters.parameter(0) << '|' << parameters << '|' << record << '|';
    EXPECT_EQ(text.str(),
              dump(node) + '|' + dump(*parameters.parameter(0)) + '|' + dump(parameters) + '|' + dump(record) + '|');
}

// A node class with a dump of its own.
class SelfDescribingNode : public NamedNode
{
public:
    using NamedNode::NamedNode;
    void debugWrite(std::ostream& stream) const override { stream << "custom " << debugId() << "\n"; }
};

TEST_F(TextDumpTest, OverridingDebugWriteDecidesTheTextEverywhere)
{
    SelfDescribingNode custom("Custom", {}, {"out"});
    NamedNode sink("Sink", {"in"}, {});
    Oskan::DataFlow::Connect(custom.out(0), sink.in(0));

    // Through the base reference dump() is instantiated for Node, so the custom text can only come
    // from virtual dispatch.
    const Oskan::DataFlow::Node& asBase = custom;
    EXPECT_EQ(dump(asBase), "custom Custom [0]\n");

    std::ostringstream graph;
    // The walk starts at the sink and reaches the custom node through the sink's input; as the
    // producer it is written first.
    Oskan::DataFlow::NodeDebugUtils::writeGraph(graph, &sink);
    const std::string separator(42, '=');
    EXPECT_EQ(graph.str(), separator + "\ncustom Custom [0]\n" + dump(sink) + separator + "\n");
}

// Every piece is written as it is formed: when the identifier of a peer that the registry does
// not know throws, the pieces before it on its line stay in the stream, as the lines before do.
TEST_F(TextDumpTest, AFailingPeerIdentifierLeavesThePiecesWrittenBeforeIt)
{
    // Must be created before the restart below: the registry set up by initialize() then has no
    // entry for this node, while the two nodes made afterwards are known to it.
    NamedNode stranger("Stranger", {"in"}, {"out"});
    Oskan::DataFlow::Library::terminate();
    Oskan::DataFlow::Library::initialize();
    NamedNode consumer("Consumer", {"source"}, {});
    NamedNode producer("Producer", {}, {"result"});
    Oskan::DataFlow::Connect(stranger.out(0), consumer.in(0));
    Oskan::DataFlow::Connect(producer.out(0), stranger.in(0));

    const std::string missing = "pIndexMap_->find( pNode ) != pIndexMap_->end()";
    std::ostringstream consumerText;
    EXPECT_EQ(internalErrorText([&] { consumerText << consumer; }), missing);
    // An input line begins with the producer, here the unknown node, so only the indentation gets
    // out.
    EXPECT_EQ(consumerText.str(), "Node Consumer [0]\n  1 inputs\n  ");
    std::ostringstream producerText;
    EXPECT_EQ(internalErrorText([&] { producerText << producer; }), missing);
    // An output line begins with the dumped node itself, so its own half and the arrow are written
    // before the lookup of the peer throws.
    EXPECT_EQ(producerText.str(), "Node Producer [0]\n  0 inputs\n  1 outputs\n  Producer [0] : result -> ");
}

} // namespace
} // namespace OskanTest
