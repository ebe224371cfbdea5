/*
 * Supplies sweep cases for the basic operations of graph nodes, connectors and parameters. A case
 * builds its objects outside the attempt, runs one operation inside it, and then compares counts,
 * names, links and identifiers with the state that belongs to the outcome. Most operations must
 * either finish or leave the graph as it was. Two differ: destroying a node has to complete in any
 * attempt, and a failed rename may end in either of two states.
 */
#include "failure/SweepFixtures.h"

#include <oskan/core/InternalException.h>

#include <memory>

namespace OskanTest {

namespace {

using Oskan::DataFlow::Connect;
using Oskan::DataFlow::InputConnector;

void constructNode(Attempt& attempt)
{
    const String name = longName("constructed node");
    std::unique_ptr<TestNode> node;
    // When the constructor throws, `make_unique` frees the block and the assignment is never
    // reached, so `node` stays null.
    const Outcome outcome = attempt.run([&] { node = std::make_unique<TestNode>(name, 1, 1); });
    expectOutward(outcome);
    if (outcome == Outcome::Completed)
    {
        ASSERT_NE(node, nullptr);
        // An identifier is the name followed by an index counted per name. Index 0 is expected
        // because no other node of this name is alive here.
        EXPECT_EQ(node->debugId(), name + " [0]");
        EXPECT_EQ(node->numberOfInputs(), 1u);
        EXPECT_EQ(node->numberOfOutputs(), 1u);
        return;
    }
    EXPECT_EQ(node.get(), nullptr);
    // The failed node left no registry entry: a node made now (usually at the same address)
    // registers, under the next index of the name (the failed one may have used one).
    TestNode probe(name, 0, 0);
    const String id = probe.debugId();
    EXPECT_TRUE(id == name + " [0]" || id == name + " [1]") << id;
}

void destroyNode(Attempt& attempt)
{
    // Held by a pointer so that the producer can be destroyed inside the attempt while the
    // consumer linked to it lives on.
    auto producer = std::make_unique<TestNode>(longName("destroyed producer"), 0, 1);
    TestNode consumer(longName("surviving consumer"), 1, 0);
    Connect(consumer.in(0), producer->out(0));
    EXPECT_EQ(attempt.run([&] { producer.reset(); }), Outcome::Completed) << "destruction allocates nothing";
    // The dying producer must clear the consumer's side of the link, which would otherwise point
    // to a destroyed output.
    EXPECT_EQ(consumer.in(0).connectedOutput(), nullptr);
    expectLinksConsistent({&consumer});
}

void renameNode(Attempt& attempt)
{
    const String oldName = longName("node before its rename");
    const String newName = longName("node after its rename, with a name longer than before");
    TestNode node(oldName, 0, 0);
    const Outcome outcome = attempt.run([&] { node.setName(newName); });
    expectOutward(outcome);
    // A failure while assigning leaves the old name and its entry; after that the new name stays
    // and the node is out of the registry, so that the next node of the new name cannot get the
    // identifier it would have kept.
    TestNode next(newName, 0, 0);
    if (outcome == Outcome::Completed || node.name() == oldName)
    {
        EXPECT_EQ(node.debugId(), node.name() + " [0]");
    }
    else
    {
        EXPECT_EQ(node.name(), newName);
        EXPECT_THROW(node.debugId(), Oskan::InternalException) << "the renamed node is left unregistered";
    }
    // The three possible ends: after completion `node` holds index 0 of the new name and `next`
    // gets [1]; after an early failure `node` keeps its old name and `next` gets [0]; after a late
    // one `node` has the new name but no entry, so `next` gets [0] as well.
    EXPECT_EQ(next.debugId(), newName + (node.name() == newName && outcome == Outcome::Completed ? " [1]" : " [0]"));
}

void identifyNode(Attempt& attempt)
{
    TestNode node(longName("identified node"), 0, 0);
    String id;
    const Outcome outcome = attempt.run([&] { id = node.debugId(); });
    expectOutward(outcome);
    EXPECT_EQ(id, outcome == Outcome::Completed ? node.name() + " [0]" : String());
}

// addInput or addOutput of one more connector to a node that has one of each.
template <class Connector, class Add>
void addConnector(Attempt& attempt, Add add, std::size_t (Node::*count)() const)
{
    // The node starts with one connector of each kind, so the count has to go from 1 to 2 or stay
    // at 1. `extra` is declared after the node and therefore destroyed before it.
    TestNode node(longName("growing node"), 1, 1);
    Connector extra(longName("extra connector"), &node);
    const Outcome outcome = attempt.run([&] { add(node, &extra); });
    expectOutward(outcome);
    EXPECT_EQ((node.*count)(), outcome == Outcome::Completed ? 2u : 1u);
    expectLinksConsistent({&node});
}

void copyConnector(Attempt& attempt)
{
    TestNode node(longName("node of the connectors"), 0, 0);
    TestOutput producer(longName("producing output"), &node);
    TestInput input(longName("linked input"), &node);
    Connect(input, producer);
    std::unique_ptr<TestInput> copy;
    const Outcome outcome = attempt.run([&] { copy = std::make_unique<TestInput>(input); });
    expectOutward(outcome);
    if (outcome == Outcome::Completed)
    {
        EXPECT_EQ(copy->name(), input.name());
        // A copied input refers to the same producer, but the producer has room for one consumer
        // and keeps naming the original. The link of the copy is thus one-sided, and the checks
        // below hold for both outcomes.
        EXPECT_EQ(copy->connectedOutput(), &producer);
    }
    EXPECT_EQ(input.connectedOutput(), &producer);
    EXPECT_EQ(producer.connectedInput(), &input);
}

void registerParameter(Attempt& attempt)
{
    // Declared first so that it outlives `second`, which is given its address.
    ParameterProbe probe;
    TestParameter first(longName("first parameter"));
    TestParameter second(longName("second parameter"), 2, &probe);
    TestNode node(longName("parameter node"), 0, 0);
    node.registerParameter(&first);
    const Outcome outcome = attempt.run([&] { node.registerParameter(&second); });
    expectOutward(outcome);
    // The ASSERT guards the lookups by index below: parameter 1 exists only if the registration
    // completed.
    ASSERT_EQ(node.numberOfParameters(), outcome == Outcome::Completed ? 2u : 1u);
    EXPECT_EQ(node.parameter(0), &first);
    if (outcome == Outcome::Completed)
    {
        EXPECT_EQ(node.parameter(1), &second);
    }
    EXPECT_EQ(probe.destroyed, 0) << "a parameter that the node does not own is never deleted";
}

void convertToConnector(Attempt& attempt)
{
    TestParameter parameter(longName("converted parameter"));
    TestNode node(longName("converting node"), 1, 0);
    InputConnector* made = nullptr;
    const Outcome outcome = attempt.run([&] { made = node.convertToConnector(&parameter); });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
    {
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(node.numberOfInputs(), 1u);
        return;
    }
    ASSERT_EQ(node.numberOfInputs(), 2u);
    // The new input is appended behind the one that the node was built with, hence index 1.
    EXPECT_EQ(node.input(1), made);
    EXPECT_EQ(made->name(), parameter.name());
    EXPECT_EQ(made->node(), &node);
    // The connector made from this parameter is deleted by the test, and while the node still
    // exists.
    delete made;
}

void findParameterByName(Attempt& attempt)
{
    // Registered before the wanted one, so that the lookup has to pass a parameter whose name does
    // not match.
    TestParameter first(longName("first looked-at parameter"));
    TestParameter wanted(longName("wanted parameter"));
    TestNode node(longName("node with parameters"), 0, 0);
    node.registerParameter(&first);
    node.registerParameter(&wanted);
    const String name = wanted.name();
    Oskan::DataFlow::ParameterBase* found = nullptr;
    const Outcome outcome = attempt.run([&] { found = node.parameter(name); });
    expectOutward(outcome);
    EXPECT_EQ(found, outcome == Outcome::Completed ? &wanted : nullptr);
    EXPECT_EQ(node.numberOfParameters(), 2u);
}

} // namespace

std::vector<SweepCase> graphSweepCases()
{
    return {
        {"node construction", constructNode},
        {"node destruction", destroyNode},
        {"Node::setName", renameNode},
        {"Node::debugId", identifyNode},
        {"Node::addInput",
         [](Attempt& a) {
             // The template argument fixes the connector's class, and the member pointer names the
             // count that has to change; the inner lambda selects the matching add method.
             addConnector<TestInput>(
                 a, [](TestNode& n, TestInput* c) { n.addInput(c); }, &Node::numberOfInputs);
         }},
        {"Node::addOutput",
         [](Attempt& a) {
             addConnector<TestOutput>(
                 a, [](TestNode& n, TestOutput* c) { n.addOutput(c); }, &Node::numberOfOutputs);
         }},
        {"connector copy", copyConnector},
        {"Node::registerParameter", registerParameter},
        {"Node::convertToConnector", convertToConnector},
        {"Node::parameter by name", findParameterByName},
    };
}

} // namespace OskanTest
