/*
 * Checks how a node holds its parameters: lookup by position and name, the dirty flags it reads
 * and clears, who deletes an entry, and the turning of a parameter into an input. The fixture
 * makes a fresh node for each test but registers nothing, so a test chooses what the node knows.
 * Both parameters report to one probe, through which a test counts duplicates and destructions or
 * makes a conversion fail.
 */
#include "support/LibraryTest.h"
#include "support/TestConnectors.h"
#include "support/TestParameter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Oskan::DataFlow;
using OskanTest::ParameterFailure;
using OskanTest::ParameterProbe;
using OskanTest::TestNode;
using OskanTest::TestParameter;

// A node with one input and two parameters that are not registered yet.
class NodeParameters : public OskanTest::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        node_ = std::make_unique<TestNode>("Blur", 1, 0);
    }
    void TearDown() override
    {
        // The node goes before the base fixture is torn down, while the registered parameters,
        // which are fixture members, still exist.
        node_.reset();
        LibraryTest::TearDown();
    }

    TestNode& node() { return *node_; }

    // Declared before the parameters that keep its address: members are destroyed in reverse
    // order, so the probe outlives both.
    ParameterProbe probe;
    TestParameter gain{"gain", 1, &probe};
    TestParameter bias{"bias", 2, &probe};

private:
    std::unique_ptr<TestNode> node_;
};

TEST_F(NodeParameters, ANodeWithoutParameters)
{
    const Node& view = node();
    EXPECT_EQ(view.numberOfParameters(), 0u);
    EXPECT_EQ(view.parameters().size(), 0u);
    EXPECT_EQ(view.parameter("gain"), nullptr);
    EXPECT_FALSE(node().hasDirtyParameters());
    // The unary plus turns each lambda into a plain function pointer; two lambdas have different
    // types, and the list needs one. The pair covers the non-const and the const overload.
    for (auto lookup : {+[](Node& n) { n.parameter(0); }, +[](Node& n) { static_cast<const Node&>(n).parameter(0); }})
    {
        try
        {
            lookup(node());
            ADD_FAILURE() << "parameter(0) returned on an empty node";
        }
        catch (const Oskan::InternalException& error)
        {
            // Position 0 is already out of range in an empty set, since 0 < 0 is false.
            EXPECT_STREQ(error.text(), "Range error: iParameter < size()");
        }
    }
}

TEST_F(NodeParameters, RegisteredParametersAreSharedAndFoundByPositionAndName)
{
    node().registerParameter(&gain);
    node().registerParameter(&bias);
    node().registerParameter(&gain);
    const Node& view = node();

    EXPECT_EQ(view.numberOfParameters(), 3u);
    EXPECT_EQ(node().parameter(0), &gain);
    EXPECT_EQ(view.parameter(1), &bias);
    EXPECT_EQ(node().parameter(2), &gain) << "registering twice keeps both entries";
    EXPECT_EQ(node().parameter("bias"), &bias);
    EXPECT_EQ(view.parameter("gain"), &gain);
    EXPECT_EQ(view.parameter("Gain"), nullptr);
    EXPECT_EQ(&view.parameters(), &node().parameters());
    // The same parameter listed twice does not clash with its own name.
    EXPECT_TRUE(node().hasUniqueName(&gain));
    // The node lists the fixture's own objects; registering copies nothing.
    EXPECT_EQ(probe.duplicateCalls, 0);
}

TEST_F(NodeParameters, HasDirtyParametersConsumesTheFirstFlagOfEveryParameter)
{
    node().registerParameter(&gain);
    node().registerParameter(&bias);
    // With bias clean, the first true below has to come from gain, which no test code has set: a
    // new parameter counts as dirty.
    bias.setClean();

    EXPECT_TRUE(node().hasDirtyParameters());
    EXPECT_FALSE(node().hasDirtyParameters()) << "the change was consumed";

    gain.setValue(5);
    bias.setValue(6);
    EXPECT_TRUE(node().hasDirtyParameters());
    EXPECT_FALSE(gain.isDirty());
    EXPECT_FALSE(bias.isDirty()) << "every entry is visited, not just up to the first dirty one";
    // The second flag is separate: asking the node consumes the first one and leaves this one set.
    EXPECT_TRUE(gain.isDirtyLumivex());
    EXPECT_TRUE(bias.isDirtyLumivex());
}

TEST_F(NodeParameters, TheNodeDeletesOnlyWhatItsPointersOwn)
{
    {
        // The inner scope destroys the node, and with it the set, before the probe is read.
        TestNode holder("Holder", 0, 0);
        holder.registerParameter(&gain);
        // The duplicate enters as an owning pointer, unlike gain, which is registered by address
        // and belongs to the fixture.
        holder.parameters().insert(bias.duplicate());
        EXPECT_EQ(holder.numberOfParameters(), 2u);
    }
    EXPECT_EQ(probe.destroyed, 1) << "only the duplicate, through its own deleter";
    EXPECT_EQ(gain.value(), 1);
}

TEST_F(NodeParameters, TheCountRecordOfARegisteredParameterComesFromTheCoreAllocation)
{
    // A pointer made elsewhere costs the set only its list storage; registering also allocates
    // the pointer's count record, which must come from the core allocation too.
    const boost::shared_ptr<ParameterBase> made = gain.duplicate();
    // Both nodes start empty, so the first entry costs each the same list storage and the two
    // differences can be compared.
    TestNode sharing("Sharing", 0, 0);
    TestNode registering("Registering", 0, 0);

    // Read after the duplicate and both nodes exist, so that their own blocks stay out of the
    // difference.
    std::size_t before = Oskan::Core::liveAllocations();
    sharing.parameters().insert(made);
    const std::size_t listStorage = Oskan::Core::liveAllocations() - before;

    before = Oskan::Core::liveAllocations();
    registering.registerParameter(&bias);
    // The extra block is the count record: if the insertion above cost 1 block, registering has to
    // cost 2.
    EXPECT_EQ(Oskan::Core::liveAllocations() - before, listStorage + 1);
}

TEST_F(NodeParameters, ConvertToConnectorAppendsTheParametersInput)
{
    node().registerParameter(&gain);
    // The caller owns the returned connector, although the node lists it among its inputs.
    const std::unique_ptr<InputConnector> created(node().convertToConnector(&gain));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(node().numberOfInputs(), 2u);
    EXPECT_EQ(node().input(1), created.get());
    EXPECT_EQ(created->node(), &node());
    EXPECT_EQ(created->name(), "gain");
    EXPECT_EQ(node().numberOfParameters(), 1u);
    EXPECT_EQ(node().parameter(0), &gain);

    // Conversion does not need a registered parameter: bias still becomes the third input, found
    // under its own name.
    const std::unique_ptr<InputConnector> unregistered(node().convertToConnector(&bias));
    EXPECT_EQ(node().numberOfInputs(), 3u);
    EXPECT_EQ(node().input("bias"), unregistered.get());
}

TEST_F(NodeParameters, AFailedConversionLeavesTheInputsUnchanged)
{
    // Makes the parameter throw while it creates its connector; the node must not have added an
    // input by then.
    probe.failCreateInputConnector = true;
    EXPECT_THROW(node().convertToConnector(&gain), ParameterFailure);
    EXPECT_EQ(node().numberOfInputs(), 1u);
    EXPECT_EQ(node().input(0), &node().in(0));
}

// A misspelt name gives a null parameter; converting it is refused before anything changes.
TEST_F(NodeParameters, ConvertingANullParameterThrowsAndLeavesTheInputsUnchanged)
{
    node().registerParameter(&gain);
    EXPECT_EQ(OskanTest::internalErrorText([&] { node().convertToConnector(node().parameter("gian")); }),
              "Enforce pParameter != NULL");
    EXPECT_EQ(node().numberOfInputs(), 1u);
    EXPECT_EQ(node().input(0), &node().in(0));
    EXPECT_EQ(node().numberOfParameters(), 1u);
}

// The set refuses the empty pointer that a null parameter makes; its count record goes back.
TEST_F(NodeParameters, RegisteringANullParameterThrowsAndRegistersNothing)
{
    node().registerParameter(&gain);
    EXPECT_EQ(OskanTest::internalErrorText([&] { node().registerParameter(nullptr); }), "parameter");
    EXPECT_EQ(node().numberOfParameters(), 1u);
    EXPECT_EQ(node().parameter(0), &gain);
}

} // namespace
