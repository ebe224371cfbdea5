// Exact round trips: random graphs of the registered test types saved, loaded and saved again
// give the same document byte for byte, and the loaded graph is the graph that was saved.
#include "documents/DocumentTestSupport.h"

#include <oskan/data_flow/DataFlow.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace OskanDocumentTest {

namespace {

namespace DocumentTypes = OskanTest::DocumentTypes;
using Oskan::DataFlow::InputConnector;
using Oskan::DataFlow::OutputConnector;

// The version is part of the choice, not a detail of it: kScale is listed with versions 1 and 2,
// and addNode passes both fields on to the graph.
struct TypeChoice
{
    const char* clientID;
    unsigned version;
};

// Each entry is equally likely, so kScale, listed twice, is drawn two times in six.
const TypeChoice kTypes[] = {{DocumentTypes::kSource, 1}, {DocumentTypes::kScale, 1}, {DocumentTypes::kScale, 2},
                             {DocumentTypes::kText, 1},   {DocumentTypes::kSum, 3},   {DocumentTypes::kSink, 1}};

// Names repeat, so that ids must be made unique; some need escaping in JSON.
const char* const kNames[] = {"a", "b", "a \"quoted\" name", "ünïcödé", "back\\slash", "line\nfeed", ""};
// Values for parameters named label or text. setRandomValue asserts that read accepts each of
// them, the empty one included.
const char* const kTexts[] = {"", "plain", "tab\there", "\"", "naïve ☃", "{\"not\": \"json\"}"};

// A random graph: nodes of random types, names and parameter values, each input linked, or not,
// to a free output of the same data type of an earlier node; the sink the last node.
class RandomGraph
{
public:
    // The seed alone decides the graph, so a failing test parameter rebuilds the same graph with
    // the same standard library. Another library's uniform_int_distribution may turn the same seed
    // into other numbers.
    explicit RandomGraph(unsigned seed) : random_(seed)
    {
        // Gives 1 to 8 nodes. At least one is needed, because the sink is taken from nodes.back().
        const std::size_t count = 1 + pick(8);
        for (std::size_t node = 0; node < count; ++node)
            addNode();
        graph.controller.setSinkNode(graph.nodes.back().get());
    }

    OwnedGraph graph;

private:
    // Both ends of the distribution are inclusive, so pick(4) gives 0 to 3. count must not be 0,
    // since count - 1 would wrap round to the largest size_t; linkToFreeOutput checks for an empty
    // list first.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }

    void addNode()
    {
        const TypeChoice& type = kTypes[pick(std::size(kTypes))];
        Node& node = graph.addNode(type.clientID, type.version, kNames[pick(std::size(kNames))]);
        for (std::size_t index = 0; index < node.numberOfParameters(); ++index)
            setRandomValue(*node.parameter(index));
        // About one input in four is left unlinked on purpose. Others stay unlinked when no
        // earlier output fits.
        for (std::size_t index = 0; index < node.numberOfInputs(); ++index)
            if (pick(4) != 0)
                linkToFreeOutput(*node.input(index));
    }

    // The parameter's name decides which text is made, and read then parses it as the parameter's
    // own type. A name not listed here gets a whole number from 0 to 99.
    void setRandomValue(Oskan::DataFlow::ParameterBase& parameter)
    {
        const std::string name(parameter.name().c_str());
        std::string text = std::to_string(pick(100));
        // The two numbers are joined as text: 7 and 5 give "7.5", not 7.05. The whole part is 1 to
        // 40, so a factor is never zero.
        if (name == "factor")
            text = std::to_string(1 + pick(40)) + "." + std::to_string(pick(100));
        else if (name == "offset")
            text = "-" + text;
        else if (name == "mode")
            text = pick(2) == 0 ? "add" : "subtract";
        else if (name == "label" || name == "text")
            text = kTexts[pick(std::size(kTexts))];
        std::istringstream stream(text);
        // A failed ASSERT leaves only this function: the failure is recorded, but the graph is
        // still built and the test goes on.
        ASSERT_TRUE(parameter.read(stream)) << name << " = " << text;
    }

    void linkToFreeOutput(InputConnector& input)
    {
        std::vector<OutputConnector*> free;
        // Stops before the last entry, the node being linked, so links only run from earlier nodes
        // to later ones and no cycle can form. With three nodes, outputs of nodes 0 and 1 are
        // considered.
        for (std::size_t node = 0; node + 1 < graph.nodes.size(); ++node)
            for (std::size_t index = 0; index < graph.nodes[node]->numberOfOutputs(); ++index)
            {
                OutputConnector* output = graph.nodes[node]->output(index);
                if (output->connectedInput() == nullptr && output->dataType() == input.dataType())
                    free.push_back(output);
            }
        if (!free.empty())
            Oskan::DataFlow::Connect(input, *free[pick(free.size())]);
    }

    // All draws share this engine, so adding, removing or reordering a pick changes the graphs
    // that the seeds produce.
    std::mt19937 random_;
};

// The position of `node` in `nodes`.
template <class List>
std::size_t positionOf(const List& nodes, const Node* node)
{
    // Taking the address of the dereferenced element lets the same code serve lists of smart
    // pointers and of plain pointers.
    for (std::size_t position = 0; position < nodes.size(); ++position)
        if (&*nodes[position] == node)
            return position;
    // The size stands for "not found". It makes the checks on the sink's position and on the order
    // of producers fail for an absent node.
    return nodes.size();
}

// The loaded nodes have the saved nodes' classes, names, parameter values and links.
template <class Saved, class Loaded>
void expectSameGraph(const Saved& saved, const Loaded& loaded)
{
    ASSERT_EQ(saved.size(), loaded.size());
    for (std::size_t position = 0; position < saved.size(); ++position)
    {
        const Node& before = *saved[position];
        const Node& after = *loaded[position];
        EXPECT_EQ(typeid(before), typeid(after)) << position;
        EXPECT_EQ(before.name(), after.name()) << position;
        ASSERT_EQ(before.numberOfParameters(), after.numberOfParameters());
        for (std::size_t index = 0; index < before.numberOfParameters(); ++index)
            EXPECT_TRUE(before.parameter(index)->equals(*after.parameter(index))) << before.parameter(index)->name();
        ASSERT_EQ(before.numberOfInputs(), after.numberOfInputs());
        for (std::size_t index = 0; index < before.numberOfInputs(); ++index)
        {
            const OutputConnector* from = before.input(index)->connectedOutput();
            const OutputConnector* to = after.input(index)->connectedOutput();
            // Stops here on a mismatch, because the block below dereferences both pointers after
            // testing only the first.
            ASSERT_EQ(from == nullptr, to == nullptr) << "input " << index << " of node " << position;
            if (from != nullptr)
            {
                // The two graphs hold different objects, so a link is compared by its producer's
                // position in its own list and by the output's name.
                EXPECT_EQ(positionOf(saved, from->node()), positionOf(loaded, to->node()));
                EXPECT_EQ(from->name(), to->name());
            }
        }
    }
}

class RoundTripTest : public DocumentTest, public ::testing::WithParamInterface<unsigned>
{};

TEST_P(RoundTripTest, OfTheControllersListIsExact)
{
    RandomGraph random(GetParam());
    const std::string saved = savedText(random.graph.controller, random.graph.types);
    Controller controller;
    const LoadedGraph loaded = loadText(saved, controller);
    expectSameGraph(random.graph.nodes, loaded.nodes());
    // RandomGraph makes the last node the sink, so with five nodes the loaded sink must be at
    // position 4.
    EXPECT_EQ(positionOf(loaded.nodes(), controller.getSinkNode()), loaded.nodes().size() - 1);
    EXPECT_EQ(savedText(controller, loaded.types()), saved);

    Controller again;
    const LoadedGraph reloaded = loadText(savedText(controller, loaded.types()), again);
    EXPECT_EQ(savedText(again, reloaded.types()), saved) << "load, save, load, save";
    // Locals are destroyed in reverse order, which puts each loaded graph before its controller.
    // The controllers are emptied here, while both loaded graphs still exist.
    controller.removeAllNodes();
    again.removeAllNodes();
}

TEST_P(RoundTripTest, FromTheSinkIsExact)
{
    RandomGraph random(GetParam());
    const Node& sink = *random.graph.controller.getSinkNode();
    const std::string saved = savedText(sink, random.graph.types);
    Controller controller;
    const LoadedGraph loaded = loadText(saved, controller);
    ASSERT_NE(loaded.sink(), nullptr);
    EXPECT_EQ(savedText(*loaded.sink(), loaded.types()), saved);
    // The same walk over both graphs meets the same nodes in the same order.
    using Oskan::DataFlow::NodeDebugUtils::getReachableNodes;
    // The walks are compared instead of the full node list, because the random graph may hold
    // nodes that the sink does not reach.
    expectSameGraph(getReachableNodes(&sink), getReachableNodes(loaded.sink()));
    EXPECT_EQ(getReachableNodes(loaded.sink()).size(), loaded.nodes().size());
    // Every node comes after its producers.
    for (std::size_t position = 0; position < loaded.nodes().size(); ++position)
    {
        for (std::size_t index = 0; index < loaded.nodes()[position]->numberOfInputs(); ++index)
        {
            const OutputConnector* producer = loaded.nodes()[position]->input(index)->connectedOutput();
            if (producer != nullptr)
            {
                // Strictly less, so a node linked to itself would fail too.
                EXPECT_LT(positionOf(loaded.nodes(), producer->node()), position);
            }
        }
    }
    controller.removeAllNodes();
}

// Range leaves out its end, so the seeds are 1 to 40 and each runs both tests.
INSTANTIATE_TEST_SUITE_P(RandomGraphs, RoundTripTest, ::testing::Range(1u, 41u));

} // namespace
} // namespace OskanDocumentTest
