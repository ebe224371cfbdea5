/*
 * Checks the input connector that feeds a parameter from another node's output. When the input is
 * pre-processed, the offered value goes through the parameter's own check and is set before the
 * node works, and the flags rise only if it differs from the value held. Some tests run a whole
 * graph under a controller, others call preProcess() directly. The rest cover ownership: a
 * parameter destroys its inputs with itself, and a duplicate starts without them.
 */
#include "kit/KitTestNodes.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/controllers/Controller.h>

#include <oskan/core/ParameterException.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace OskanKitTest;

using ParameterInputConnectorTest = OskanTest::LibraryTest;

// A node with a parameter "gain" (at most 10) turned into its input; its work records the gain
// it saw and whether a parameter had changed since the last run.
class GainNode : public Oskan::DataFlow::Node
{
public:
    GainNode() : Node("Gain"), gain("gain", "amplification", 1, Kit::atMost(10))
    {
        registerParameter(&gain);
        // The parameter stays registered beside its new input, so the node counts one parameter
        // and one input.
        gainInput = convertToConnector(&gain);
    }

    Kit::ValueParameter<int> gain;
    Oskan::DataFlow::InputConnector* gainInput = nullptr;
    int seenGain = 0;
    bool sawChange = false;

protected:
    void internalProcess() override
    {
        seenGain = gain.value();
        // The query also resets what it reports, so each run sees the changes made since the run
        // before.
        sawChange = hasDirtyParameters();
    }
};

// The node under a controller, its parameter input linked to an output that offers the gain.
struct GainGraph
{
    GainGraph()
    {
        // The source belongs to no node and is not known to the controller; the tests publish on
        // it by hand in place of a producer.
        Oskan::DataFlow::Connect(*node.gainInput, source);
        controller.addNode(&node);
        controller.setSinkNode(&node);
    }
    // A destructor's body runs before the members are destroyed, so the link is undone while the
    // source and the node both exist.
    ~GainGraph() { node.disconnect(); }

    // Flushes the graph and processes it with the source offering `gain`.
    void runWith(int gain)
    {
        // The order matters. The flush makes the node due again but also drops a published value,
        // so the gain has to be published after it and before the processing.
        controller.flushGraph();
        source.publish(gain);
        controller.process();
    }

    Kit::TypedOutputConnector<int> source{"gain", nullptr};
    GainNode node;
    // Declared last and so destroyed first, while the node it refers to still exists.
    Oskan::DataFlow::Controller controller;
};

TEST_F(ParameterInputConnectorTest, ConvertToConnectorAddsAnInputNamedAfterTheParameter)
{
    GainNode node;
    ASSERT_NE(node.gainInput, nullptr);
    EXPECT_EQ(node.numberOfInputs(), 1u);
    EXPECT_EQ(node.input(0), node.gainInput);
    EXPECT_EQ(node.gainInput->name(), "gain");
    EXPECT_EQ(node.gainInput->dataType(), typeid(int));
    EXPECT_EQ(node.gainInput->node(), &node);
    EXPECT_EQ(node.numberOfParameters(), 1u);
    const auto* input = dynamic_cast<Kit::ParameterInputConnector<int>*>(node.gainInput);
    ASSERT_NE(input, nullptr);
    // Compares addresses: the input works on the node's own parameter, not on a copy.
    EXPECT_EQ(&input->parameter(), &node.gain);
}

TEST_F(ParameterInputConnectorTest, TheProducersValueReachesTheNodeAndOnlyAChangeRaisesTheFlags)
{
    GainGraph graph;
    // Called for its effect, not its answer. The Lumivex flag is separate and has to be cleared by
    // its own call.
    graph.node.hasDirtyParameters(); // forget the flags of construction
    graph.node.gain.setCleanLumivex();

    graph.runWith(1); // the value the parameter holds already
    EXPECT_EQ(graph.node.seenGain, 1);
    EXPECT_FALSE(graph.node.sawChange);
    EXPECT_FALSE(graph.node.gain.isDirtyLumivex());

    graph.runWith(4);
    EXPECT_EQ(graph.node.seenGain, 4) << "set before the node works";
    EXPECT_TRUE(graph.node.sawChange);
    EXPECT_TRUE(graph.node.gain.isDirtyLumivex());

    // Only this flag needs clearing by hand; the other was reset when the node asked for it during
    // the last run.
    graph.node.gain.setCleanLumivex();
    graph.runWith(4);
    EXPECT_FALSE(graph.node.sawChange);
    EXPECT_FALSE(graph.node.gain.isDirtyLumivex());
}

TEST_F(ParameterInputConnectorTest, ARefusedValueFailsTheNodeWithTheReason)
{
    GainGraph graph;
    // An accepted 3 comes first, so that the checks at the end can tell a kept value from the
    // initial 1.
    graph.runWith(3);
    try
    {
        // One above the limit of 10. The refusal arises in the input's pre-processing and comes
        // out of process() as an exception.
        graph.runWith(11);
        ADD_FAILURE() << "no exception";
    }
    catch (const Oskan::ParameterException& refused)
    {
        EXPECT_EQ(std::string(refused.text()), "gain must be at most 10");
    }
    EXPECT_EQ(graph.node.gain.value(), 3);
    EXPECT_EQ(graph.node.seenGain, 3) << "the node did not work";
}

TEST_F(ParameterInputConnectorTest, AProducerWithoutAValueLeavesTheParameterAlone)
{
    GainNode node;
    Kit::TypedOutputConnector<int> source("source", nullptr);
    Oskan::DataFlow::Connect(*node.gainInput, source);
    node.gain.setClean();
    // A linked output without data is no error here: the parameter keeps its 1 and its flag stays
    // down.
    node.gainInput->preProcess();
    EXPECT_EQ(node.gain.value(), 1);
    EXPECT_FALSE(node.gain.isDirty());
    node.disconnect();
}

TEST_F(ParameterInputConnectorTest, TheParameterTakesItsInputsWithIt)
{
    // Declared outside the inner scope, so it outlives the parameter and can show what became of
    // the link.
    Kit::TypedOutputConnector<int> source("source", nullptr);
    {
        Kit::ValueParameter<int> gain("gain", "", 1);
        Oskan::DataFlow::InputConnector* first = gain.createInputConnector(nullptr);
        // Never linked, so the destruction of an unconnected input is covered as well.
        gain.createInputConnector(nullptr);
        Oskan::DataFlow::Connect(*first, source);
        EXPECT_EQ(source.connectedInput(), first);
    }
    EXPECT_EQ(source.connectedInput(), nullptr) << "the destroyed input unlinked itself";
    // The fixture checks that both inputs went back to the core allocation.
}

TEST_F(ParameterInputConnectorTest, ADuplicateHasNoInputsOfItsOwn)
{
    Kit::ValueParameter<int> gain("gain", "", 1);
    Kit::TypedOutputConnector<int> source("source", nullptr);
    Oskan::DataFlow::Connect(*gain.createInputConnector(nullptr), source);
    // Copied while the value is still 1. The 5 published afterwards reaches the original alone,
    // which shows that the link was not duplicated.
    const boost::shared_ptr<Oskan::DataFlow::ParameterBase> copy = gain.duplicate();
    source.publish(5);
    source.connectedInput()->preProcess();
    EXPECT_EQ(gain.value(), 5);
    EXPECT_EQ(dynamic_cast<Kit::ValueParameter<int>&>(*copy).value(), 1);
    source.disconnect();
}

} // namespace
