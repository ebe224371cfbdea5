/*
 * Checks what a node stores and how it is identified: its defaults and setters, its number in the
 * library's registry and its list of connectors. The registry hands out numbers per name and lives
 * from library start to stop, so several tests stop or restart the library under a living node to
 * see which operations need an entry. Connectors are held by pointer without ownership, which the
 * last tests establish.
 */
#include "support/LibraryTest.h"
#include "support/TestConnectors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Oskan::DataFlow;
using OskanTest::internalErrorText;
using OskanTest::TestInput;
using OskanTest::TestNode;
using OskanTest::TestOutput;

using NodeStructure = OskanTest::LibraryTest;

// Constructing the node registers it under `name`. A node made as a temporary uses up a number and
// is gone at the end of the full expression.
std::unique_ptr<TestNode> makeNode(const char* name)
{
    return std::make_unique<TestNode>(name, 0, 0);
}

// ---- Construction and flags -------------------------------------------------------------------

TEST_F(NodeStructure, NewNodeHasDefaultsAndTheSettersStore)
{
    TestNode node("Blur", 0, 0);
    const Node& view = node;
    EXPECT_EQ(view.name(), "Blur");
    EXPECT_EQ(view.controller(), nullptr);
    EXPECT_EQ(view.priority(), 0u);
    EXPECT_EQ(static_cast<int>(view.color()), 0);
    EXPECT_FALSE(view.isProcessing());
    EXPECT_FALSE(view.getUpdateFlag());
    EXPECT_EQ(view.numberOfInputs(), 0u);
    EXPECT_EQ(view.numberOfOutputs(), 0u);
    EXPECT_EQ(view.numberOfParameters(), 0u);

    node.setPriority(0xFFFFFFFFu);
    node.setColor(static_cast<Node::teColor>(7));
    node.setProcessing(true);
    node.setUpdateFlag(true);
    EXPECT_EQ(view.priority(), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<int>(view.color()), 7);
    EXPECT_TRUE(view.isProcessing());
    EXPECT_TRUE(view.getUpdateFlag());
    node.setProcessing(false);
    node.setUpdateFlag(false);
    EXPECT_FALSE(view.isProcessing());
    EXPECT_FALSE(view.getUpdateFlag());
}

// ---- The registry and debugId -----------------------------------------------------------------

TEST_F(NodeStructure, IndicesCountPerNameAndAreNeverReused)
{
    auto first = makeNode("Blur");
    auto second = makeNode("Blur");
    auto other = makeNode("Sharpen");
    auto unnamed = makeNode("");
    EXPECT_EQ(first->debugId(), "Blur [0]");
    EXPECT_EQ(second->debugId(), "Blur [1]");
    EXPECT_EQ(other->debugId(), "Sharpen [0]");
    EXPECT_EQ(unnamed->debugId(), " [0]");

    first.reset();
    // Destroying Blur [0] does not free its number: 0 and 1 have been handed out, so the next node
    // gets 2.
    EXPECT_EQ(makeNode("Blur")->debugId(), "Blur [2]");
    EXPECT_EQ(second->debugId(), "Blur [1]");
}

TEST_F(NodeStructure, RenamingTakesTheNextIndexOfTheNewName)
{
    auto first = makeNode("Blur");
    auto second = makeNode("Blur");

    // Each setName draws a new number, even for an unchanged name: `first` goes from 0 to 2,
    // because `second` holds 1. The counter for Blur then stands at 3, which the node made below
    // receives although `first` has left that name.
    first->setName("Blur");
    EXPECT_EQ(first->debugId(), "Blur [2]") << "the same name still re-registers";
    first->setName("Sharpen");
    EXPECT_EQ(first->name(), "Sharpen");
    EXPECT_EQ(first->debugId(), "Sharpen [0]");
    EXPECT_EQ(makeNode("Blur")->debugId(), "Blur [3]") << "renaming away does not lower the old counter";
    EXPECT_EQ(second->debugId(), "Blur [1]");
}

TEST_F(NodeStructure, ARestartedRegistryNumbersFromZero)
{
    makeNode("Blur");
    makeNode("Blur");
    Library::terminate();
    Library::initialize();
    EXPECT_EQ(makeNode("Blur")->debugId(), "Blur [0]");
}

TEST_F(NodeStructure, WithoutARegistryConstructionFailsAndDestructionIsQuiet)
{
    auto survivor = makeNode("Survivor");
    Library::terminate();
    // Counted after the stop, so the comparison sees just the failed construction. An object whose
    // constructor throws gets no destructor call; the members already built are destroyed and must
    // give back their blocks.
    const std::size_t liveBefore = Oskan::Core::liveAllocations();

    EXPECT_EQ(internalErrorText([] { makeNode("Orphan"); }), "pIndexMap_");
    EXPECT_EQ(Oskan::Core::liveAllocations(), liveBefore) << "a failed construction releases its members";
    EXPECT_NO_THROW(survivor.reset()) << "no registry: the destructor just returns";
}

TEST_F(NodeStructure, ANodeTheRegistryDoesNotKnowFailsOnlyWhereItNeedsItsEntry)
{
    // Registered before the restart; the registry made afterwards starts empty and has no entry
    // for this node.
    auto stranger = makeNode("Blur");
    Library::terminate();
    Library::initialize();

    const char* const missing = "pIndexMap_->find( pNode ) != pIndexMap_->end()";
    EXPECT_EQ(internalErrorText([&] { stranger->debugId(); }), missing);
    // setName assigns the name before it looks up the entry, so the throw leaves the node renamed
    // but still unregistered.
    EXPECT_EQ(internalErrorText([&] { stranger->setName("Sharpen"); }), missing);
    EXPECT_EQ(stranger->name(), "Sharpen") << "the new name stays assigned";
    EXPECT_NO_THROW(stranger.reset());
}

// ---- Connectors -------------------------------------------------------------------------------

TEST_F(NodeStructure, ConnectorsKeepTheirOrderAndIndicesAreRangeChecked)
{
    TestNode node("Blur", 2, 1);
    const Node& view = node;
    EXPECT_EQ(view.numberOfInputs(), 2u);
    EXPECT_EQ(view.numberOfOutputs(), 1u);
    EXPECT_EQ(view.input(0), &node.in(0));
    EXPECT_EQ(view.input(1), &node.in(1));
    EXPECT_EQ(view.output(0), &node.out(0));
    EXPECT_EQ(node.input(1), &node.in(1));
    EXPECT_EQ(node.output(0), &node.out(0));

    TestNode bare("Bare", 0, 0);
    const std::string inputRange = "Range error: iInput < aInputs_.size()";
    const std::string outputRange = "Range error: iOutput < aOutputs_.size()";
    // With two inputs, 2 is the first index out of range, since 2 < 2 is false. The const and
    // non-const overloads must fail with the same text.
    EXPECT_EQ(internalErrorText([&] { node.input(2); }), inputRange);
    EXPECT_EQ(internalErrorText([&] { view.input(2); }), inputRange);
    EXPECT_EQ(internalErrorText([&] { node.output(1); }), outputRange);
    EXPECT_EQ(internalErrorText([&] { view.output(1); }), outputRange);
    EXPECT_EQ(internalErrorText([&] { bare.output(0); }), outputRange);
    EXPECT_EQ(internalErrorText([&] { bare.input(0); }), inputRange);
}

TEST_F(NodeStructure, LookupByNameFindsTheFirstExactMatch)
{
    TestNode node("Blur", 0, 0);
    // Declared after the node, these connectors are destroyed before it, so the node's destructor
    // must not touch them.
    TestInput first("source", &node);
    TestInput second("source", &node);
    TestInput mask("mask", &node);
    TestOutput result("result", &node);
    TestOutput spare("result", &node);
    for (InputConnector* input : {static_cast<InputConnector*>(&first), static_cast<InputConnector*>(&second),
                                  static_cast<InputConnector*>(&mask)})
        node.addInput(input);
    node.addOutput(&result);
    node.addOutput(&spare);
    const Node& view = node;

    EXPECT_EQ(node.input("source"), &first);
    EXPECT_EQ(view.input("source"), &first);
    EXPECT_EQ(node.input("mask"), &mask);
    EXPECT_EQ(node.output("result"), &result);
    EXPECT_EQ(view.output("result"), &result);
    // An unknown name gives null, whereas an index out of range throws. Case and length must match
    // exactly, and inputs are searched apart from outputs: "result" names an output and is not
    // found here.
    for (const char* absent : {"Source", "sourc", "source ", "", "result"})
        EXPECT_EQ(view.input(absent), nullptr) << '"' << absent << '"';
    EXPECT_EQ(view.output("source"), nullptr);
}

TEST_F(NodeStructure, AddingConnectorsChecksNothing)
{
    TestNode node("Blur", 0, 0);
    TestNode elsewhere("Other", 0, 0);
    TestInput foreign("foreign", &elsewhere);
    node.addInput(&foreign);
    node.addInput(&foreign);
    node.addInput(nullptr);
    // Another node's connector, its duplicate and a null take one slot each, which makes 3. The
    // null from input(2) is thus a stored entry, not a failed range check.
    EXPECT_EQ(node.numberOfInputs(), 3u);
    EXPECT_EQ(node.input(1), &foreign);
    EXPECT_EQ(node.input(2), nullptr);
}

TEST_F(NodeStructure, DestroyingANodeLeavesItsConnectorsAliveAndLinked)
{
    TestNode producer("Reader", 0, 1);
    // Declared outside the inner scope so that it outlives the consumer it is added to.
    TestInput source("source", nullptr);
    {
        TestNode consumer("Blur", 0, 0);
        consumer.addInput(&source);
        source.setDataPtr(&producer);
        Connect(source, producer.out(0));
    }
    EXPECT_EQ(source.name(), "source");
    EXPECT_EQ(source.data(), &producer);
    // Destroying the consumer left both ends pointing at each other, so a node that leaves a
    // living graph has to be disconnected explicitly.
    EXPECT_EQ(source.connectedOutput(), &producer.out(0));
    EXPECT_EQ(producer.out(0).connectedInput(), &source);
}

} // namespace
