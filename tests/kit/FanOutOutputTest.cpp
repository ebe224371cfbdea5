// The fan-out output: one value offered to any number of consumers through one branch each, seen
// by the walk, the flushes and the diagnostics as ordinary outputs.
#include "kit/KitTestNodes.h"
#include "support/LibraryTest.h"
#include "support/TestConnectors.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace OskanKitTest;
using Oskan::DataFlow::Controller;
using Oskan::DataFlow::Node;
using Oskan::DataFlow::OutputConnector;
using OskanTest::internalErrorText;
using Token = std::shared_ptr<int>;

using FanOutOutputTest = OskanTest::LibraryTest;

// Publishes 1, 2, 3, ... on its fan-out "value", one more each time it is processed.
class FanOutSource : public Node
{
public:
    // The fan-out hands each branch it makes to this callback, which registers it as an output of
    // the node. The Node base is built before the member, so addOutput can already be called while
    // the fan-out is being constructed.
    FanOutSource() : Node("FanOutSource"), fanOut("value", this, [this](OutputConnector* o) { addOutput(o); }) {}

    Kit::FanOutOutput<int> fanOut;
    int runs = 0;

protected:
    // The run number is also the value, so a result downstream tells which run it came from.
    void internalProcess() override { fanOut.publish(++runs); }
};

// Publishes the sum of its inputs "term", so that one run reaches every consumer before it.
class Summer : public Node
{
public:
    explicit Summer(std::size_t termCount) : Node("Summer"), output("sum", this)
    {
        for (std::size_t i = 0; i < termCount; ++i)
            addInput(&terms.emplace_back("term", this));
        addOutput(&output);
    }

    // A deque, because addInput keeps the address of each term and emplace_back on a deque leaves
    // the earlier elements where they are; a growing vector would move them.
    std::deque<Kit::TypedInputConnector<int>> terms;
    Kit::TypedOutputConnector<int> output;

protected:
    void internalProcess() override
    {
        int sum = 0;
        for (const Kit::TypedInputConnector<int>& term : terms)
            sum += term.value();
        output.publish(sum);
    }
};

// A fan-out source feeding `consumerCount` doublers, whose results a summer adds up.
struct FanOutGraph
{
    explicit FanOutGraph(std::size_t consumerCount) : consumers(consumerCount), sink(consumerCount)
    {
        // Linking in index order puts consumer i on the source's output i, which the tests below
        // rely on when they name a branch by its index.
        for (std::size_t i = 0; i < consumerCount; ++i)
        {
            Connect(consumers[i].input, source.fanOut);
            Oskan::DataFlow::Connect(sink.terms[i], consumers[i].output);
        }
        controller.addNode(&source);
        for (Doubler& consumer : consumers)
            controller.addNode(&consumer);
        controller.addNode(&sink);
        controller.setSinkNode(&sink);
    }
    ~FanOutGraph()
    {
        // Cuts the links while all the nodes still exist. The members are then destroyed in
        // reverse order, the controller first, so it is gone before the nodes it was given.
        source.disconnect();
        for (Doubler& consumer : consumers)
            consumer.disconnect();
        sink.disconnect();
    }

    FanOutSource source;
    std::deque<Doubler> consumers;
    Summer sink;
    Controller controller;
};

std::vector<int> consumerRuns(const FanOutGraph& graph)
{
    std::vector<int> runs;
    for (const Doubler& consumer : graph.consumers)
        runs.push_back(consumer.runs);
    return runs;
}

TEST_F(FanOutOutputTest, TheProducerRunsOncePerRunAndEveryConsumerGetsItsValue)
{
    for (const std::size_t consumerCount : {1U, 2U, 3U})
    {
        SCOPED_TRACE(consumerCount);
        FanOutGraph graph(consumerCount);
        const int count = static_cast<int>(consumerCount);
        EXPECT_EQ(graph.source.numberOfOutputs(), consumerCount) << "one branch per consumer";
        EXPECT_EQ(graph.controller.findUnconnectedNodes(), Controller::NodeList{&graph.sink})
            << "only the sink's own output is loose";

        // The source publishes 1, each doubler gives 2 and the sink adds them up: three consumers
        // make 6.
        graph.controller.process();
        EXPECT_EQ(graph.source.runs, 1);
        EXPECT_EQ(consumerRuns(graph), std::vector<int>(consumerCount, 1));
        EXPECT_EQ(graph.sink.output.value(), 2 * count);

        graph.controller.process();
        EXPECT_EQ(graph.source.runs, 1) << "a fan-out that holds its value is not recomputed";
        EXPECT_EQ(consumerRuns(graph), std::vector<int>(consumerCount, 1));

        // Asserted, because the numbers below need a second run. The source then publishes 2 and
        // each doubler gives 4, so three consumers make 12; a stale value on one branch would
        // lower the sum.
        ASSERT_TRUE(graph.controller.flushGraph());
        EXPECT_FALSE(graph.source.fanOut.hasData());
        graph.controller.process();
        EXPECT_EQ(graph.source.runs, 2);
        EXPECT_EQ(consumerRuns(graph), std::vector<int>(consumerCount, 2));
        EXPECT_EQ(graph.sink.output.value(), 4 * count);
    }
}

TEST_F(FanOutOutputTest, TheTextDumpWritesOneLinePerConsumer)
{
    FanOutGraph graph(2);
    std::ostringstream dumped;
    dumped << graph.source;
    const std::string source = Kit::toStdString(graph.source.debugId());
    const std::string first = Kit::toStdString(graph.consumers[0].debugId());
    const std::string second = Kit::toStdString(graph.consumers[1].debugId());
    // Both branches carry the fan-out's name, so the two lines differ only in the consumer. The
    // ids are read from the nodes, which keeps the expected text independent of their numbering.
    EXPECT_EQ(dumped.str(), "Node " + source + "\n  0 inputs\n  2 outputs\n  " + source + " : value -> " + first +
                                " : source\n  " + source + " : value -> " + second + " : source\n");

    std::ostringstream consumer;
    consumer << graph.consumers[1];
    EXPECT_NE(consumer.str().find("  " + source + " : value -> " + second + " : source\n"), std::string::npos)
        << "the consumer's side names the fan-out as its producer";
}

// The labels of the vertices that the edges leaving `producer`'s vertex reach, with the edges' labels.
std::multiset<std::string> edgesLeaving(const std::string& dot, const std::string& producer)
{
    // The raw strings need the delimiter "re", since the patterns themselves contain a parenthesis
    // followed by a quote, which would end a plain one. In an edge, group 1 is the producer's
    // vertex, group 2 the consumer's and group 3 the label.
    const std::regex vertexLine(R"re(  (\w+) \[(?:label="([^"]*)"|shape=point)\];)re");
    const std::regex edgeLine(R"re(  (\w+) -> (\w+) \[label="([^"]*)"\];)re");
    std::map<std::string, std::string> labels;
    std::multiset<std::string> edges;
    std::istringstream lines(dot);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line))
    {
        // A point vertex has no label and is stored as "*". Vertices must be written before the
        // edges that use them, since at() throws for an unknown one. With x labelled "A" and y
        // labelled "B", an edge from x to y labelled "value -> source" is returned for producer
        // "A" as "B (value -> source)".
        if (std::regex_match(line, match, vertexLine))
            labels[match[1]] = match[2].matched ? std::string(match[2]) : "*";
        else if (std::regex_match(line, match, edgeLine) && labels.at(match[1]) == producer)
            edges.insert(labels.at(match[2]) + " (" + std::string(match[3]) + ")");
    }
    return edges;
}

TEST_F(FanOutOutputTest, TheDotPictureHasOneEdgePerConsumer)
{
    FanOutGraph graph(3);
    std::ostringstream dot;
    Oskan::DataFlow::NodeDebugUtils::writeDot(dot, &graph.source);
    // A multiset keeps equal entries, so an edge drawn twice makes the comparison fail. Edges
    // further down the graph are left out by edgesLeaving, which looks at the source's vertex
    // only.
    std::multiset<std::string> expected;
    for (const Doubler& consumer : graph.consumers)
        expected.insert(Kit::toStdString(consumer.debugId()) + " (value -> source)");
    EXPECT_EQ(edgesLeaving(dot.str(), Kit::toStdString(graph.source.debugId())), expected) << dot.str();
}

TEST_F(FanOutOutputTest, AnUnlinkedConsumerLeavesItsBranchFreeForTheNextOne)
{
    FanOutGraph graph(2);
    Doubler third;
    graph.controller.addNode(&third);

    graph.consumers[0].input.disconnect();
    EXPECT_EQ(graph.source.fanOut.branchCount(), 2U) << "branches stay on the node";
    // The new doubler is not linked yet and is loose as well, so the source is searched for
    // instead of comparing the whole list.
    const Controller::NodeList loose = graph.controller.findUnconnectedNodes();
    EXPECT_NE(std::find(loose.begin(), loose.end(), &graph.source), loose.end()) << "the free branch is a loose end";

    const OutputConnector& branch = Connect(third.input, graph.source.fanOut);
    EXPECT_EQ(&branch, graph.source.output(0)) << "the free branch is taken, no new one made";
    EXPECT_EQ(graph.source.numberOfOutputs(), 2U);
    // The arguments are swapped here on purpose: either order must find the link that exists.
    EXPECT_EQ(&Connect(graph.source.fanOut, third.input), &branch) << "linking again keeps the same branch";
    EXPECT_EQ(graph.source.numberOfOutputs(), 2U);

    // An input has one producer, so this takes the first term away from consumers[0], which then
    // has no link to the sink either. The sum is 2 from the new doubler and 2 from consumers[1].
    Oskan::DataFlow::Connect(graph.sink.terms[0], third.output);
    graph.controller.process();
    EXPECT_EQ(graph.source.runs, 1);
    EXPECT_EQ(third.runs, 1);
    EXPECT_EQ(graph.consumers[0].runs, 0) << "the unlinked consumer is no longer reached";
    EXPECT_EQ(graph.sink.output.value(), 4);
    // The doubler is declared after the graph and destroyed before it, so its links are cut while
    // both ends exist.
    third.disconnect();
}

TEST_F(FanOutOutputTest, ABranchMadeAfterARunOffersTheValueAlready)
{
    FanOutGraph graph(1);
    graph.controller.process();
    ASSERT_EQ(graph.source.runs, 1);

    Doubler late;
    graph.controller.addNode(&late);
    // With the late doubler as sink, the second run needs only it and the source. The source still
    // holds 1 from the first run, so the result is 2.
    graph.controller.setSinkNode(&late);
    Connect(late.input, graph.source.fanOut);
    EXPECT_EQ(graph.source.numberOfOutputs(), 2U);
    EXPECT_EQ(graph.source.output(1)->data(), graph.source.output(0)->data());

    graph.controller.process();
    EXPECT_EQ(graph.source.runs, 1) << "the new branch offers the value, so the source counts as done";
    EXPECT_EQ(late.output.value(), 2);
    late.disconnect();
}

struct MismatchCase
{
    const char* title;
    std::size_t linkedConsumers;
};

TEST_F(FanOutOutputTest, AnInputOfAnotherTypeIsRefusedAndNothingChanges)
{
    // A fan-out has one branch before anything is linked. With 0 consumers that branch is free and
    // could be taken; with 1 it is in use and a new one would be needed. Both cases start from one
    // branch, so the same counts hold for both after the refusal.
    const MismatchCase cases[] = {{"a free branch is there", 0}, {"every branch is linked", 1}};
    for (const MismatchCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        FanOutGraph graph(c.linkedConsumers);
        Kit::TypedInputConnector<double> real("real", nullptr);
        EXPECT_EQ(internalErrorText([&] { Connect(real, graph.source.fanOut); }), "ConnectorsAreCompatible(out, in)");
        EXPECT_EQ(real.connectedOutput(), nullptr);
        EXPECT_EQ(graph.source.fanOut.branchCount(), 1U) << "no branch is made for a refused input";
        EXPECT_EQ(graph.source.numberOfOutputs(), 1U);
    }
}

TEST_F(FanOutOutputTest, FlushReleasesTheValueOnEveryBranchUnlessTheCacheIsKept)
{
    // A shared pointer as the value lets use_count show how many copies are kept. The inputs are
    // declared outside the block so that they outlive the fan-out and can be checked after its
    // end.
    const Token value = std::make_shared<int>(1);
    Kit::TypedInputConnector<Token> left("left", nullptr);
    Kit::TypedInputConnector<Token> right("right", nullptr);
    {
        Kit::FanOutOutput<Token> out("out", nullptr, [](OutputConnector*) {});
        Connect(left, out);
        Connect(right, out);
        EXPECT_EQ(internalErrorText([&] { out.value(); }), "hasData()");

        out.publish(value);
        EXPECT_EQ(value.use_count(), 2) << "one copy kept for all the branches";
        // valueOrNull gives an address, so equality shows that the inputs read the fan-out's own
        // copy.
        EXPECT_EQ(left.valueOrNull(), out.valueOrNull());
        EXPECT_EQ(right.valueOrNull(), out.valueOrNull());

        out.keepCache(true);
        // Flushes through one branch and looks at the other, since the flag and the value belong
        // to the fan-out and not to a branch.
        left.connectedOutput()->flush();
        EXPECT_TRUE(right.connectedOutput()->keepsCache()) << "the branches share the fan-out's flag";
        EXPECT_EQ(right.valueOrNull(), out.valueOrNull()) << "a kept cache survives the flush";

        out.keepCache(false);
        right.connectedOutput()->flush();
        EXPECT_EQ(value.use_count(), 1) << "a branch's flush releases the one value";
        EXPECT_EQ(left.valueOrNull(), nullptr);
        EXPECT_EQ(right.valueOrNull(), nullptr);

        // Published again so that the destructor has something to release; after the flush the
        // count is already 1, and the check below would prove nothing.
        out.publish(value);
    }
    EXPECT_EQ(value.use_count(), 1) << "the fan-out's destruction releases what it kept";
    EXPECT_EQ(left.connectedOutput(), nullptr) << "and unlinks its consumers";
    EXPECT_EQ(right.connectedOutput(), nullptr);
}

} // namespace
