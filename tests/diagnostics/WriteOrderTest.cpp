// The graph writer's fast order against the queue it stands for, run step by step.

#include "TestGraph.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace OskanTest {
namespace {

using Oskan::DataFlow::Node;
namespace NodeDebugUtils = Oskan::DataFlow::NodeDebugUtils;

using WriteOrderTest = LibraryTest;

const std::string kSeparator = std::string(42, '=') + "\n";

bool allProducersWritten(const std::set<const Node*>& written, const Node& node)
{
    for (std::size_t i = 0; i < node.numberOfInputs(); ++i)
    {
        const Oskan::DataFlow::OutputConnector* producer = node.input(i)->connectedOutput();
        if (producer != nullptr && written.count(producer->node()) == 0)
            return false;
    }
    return true;
}

struct QueueRun
{
    std::string text;
    std::size_t forcedWrites = 0;
};

// The writer's queue: the front node is written when its producers are, else put at the back;
// when every node left was looked at since the last write, the front node is written anyway.
QueueRun runWriterQueue(const Node* start)
{
    QueueRun run;
    std::ostringstream text;
    text << kSeparator;
    const NodeDebugUtils::NodeList reachable = NodeDebugUtils::getReachableNodes(start);
    std::deque<const Node*> queue(reachable.begin(), reachable.end());
    std::set<const Node*> written;
    std::size_t failedInARow = 0;
    while (!queue.empty())
    {
        const Node* node = queue.front();
        queue.pop_front();
        const bool ready = allProducersWritten(written, *node);
        if (ready || failedInARow == queue.size() + 1)
        {
            node->debugWrite(text);
            written.insert(node);
            failedInARow = 0;
            run.forcedWrites += ready ? 0 : 1;
        }
        else
        {
            queue.push_back(node);
            ++failedInARow;
        }
    }
    text << kSeparator;
    run.text = text.str();
    return run;
}

struct GraphShape
{
    bool selfLink = false;
    bool parallelLinks = false;
    bool oneSidedLink = false;
};

std::size_t pick(std::mt19937& random, std::size_t below)
{
    return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
}

// Up to 40 nodes of up to 3 inputs and 3 outputs; most outputs linked to a random input (which
// may belong to the same node or be taken over from an earlier link), a few inputs given a link
// that the output does not know.
void buildRandomGraph(TestGraph& graph, std::mt19937& random, GraphShape& shape)
{
    const std::size_t nodes = 1 + pick(random, 40);
    for (std::size_t i = 0; i < nodes; ++i)
        graph.add({"N" + std::to_string(i), pick(random, 4), pick(random, 4)});
    std::vector<TestInput*> inputs;
    std::vector<TestOutput*> outputs;
    for (std::size_t i = 0; i < nodes; ++i)
    {
        for (std::size_t j = 0; j < graph.at(i).numberOfInputs(); ++j)
            inputs.push_back(&graph.at(i).in(j));
        for (std::size_t j = 0; j < graph.at(i).numberOfOutputs(); ++j)
            outputs.push_back(&graph.at(i).out(j));
    }
    if (inputs.empty() || outputs.empty())
        return;
    std::set<std::pair<const Node*, const Node*>> linkedPairs;
    for (TestOutput* output : outputs)
    {
        if (pick(random, 5) == 0)
            continue;
        TestInput& input = *inputs[pick(random, inputs.size())];
        Oskan::DataFlow::Connect(*output, input);
        shape.selfLink |= output->node() == input.node();
        shape.parallelLinks |= !linkedPairs.emplace(output->node(), input.node()).second;
    }
    if (pick(random, 4) == 0)
    {
        inputs[pick(random, inputs.size())]->connectWith(outputs[pick(random, outputs.size())]);
        shape.oneSidedLink = true;
    }
}

TEST_F(WriteOrderTest, FastWriteOrderEqualsTheQueueOnRandomGraphs)
{
    GraphShape seen;
    std::size_t runsWithForcedWrites = 0;
    for (unsigned seed = 0; seed < 300; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        TestGraph graph;
        buildRandomGraph(graph, random, seen);
        const Node* start = &graph.at(pick(random, graph.size()));
        const QueueRun queue = runWriterQueue(start);
        runsWithForcedWrites += queue.forcedWrites > 0 ? 1 : 0;
        ASSERT_EQ(writtenGraph(start), queue.text);
    }
    // The graphs covered what the comparison is about.
    EXPECT_TRUE(seen.selfLink);
    EXPECT_TRUE(seen.parallelLinks);
    EXPECT_TRUE(seen.oneSidedLink);
    EXPECT_GT(runsWithForcedWrites, 10u);
}

// From its sink, a chain needs one pass of the queue per node.
TEST_F(WriteOrderTest, FastWriteOrderEqualsTheQueueOnALongChainFromItsSink)
{
    TestGraph graph;
    const std::size_t length = 400;
    for (std::size_t i = 0; i < length; ++i)
        graph.add({"N" + std::to_string(i), 1, 1});
    for (std::size_t i = 0; i + 1 < length; ++i)
        Oskan::DataFlow::Connect(graph.at(i).out(0), graph.at(i + 1).in(0));
    const Node* sink = &graph.at(length - 1);
    const QueueRun queue = runWriterQueue(sink);
    EXPECT_EQ(queue.forcedWrites, 0u);
    EXPECT_EQ(writtenGraph(sink), queue.text);
}

} // namespace
} // namespace OskanTest
