/*
 * Builds a random graph of 2 to 10 linked nodes, changes it on request and checks its links. A
 * node's place in nodes_ is also its index, and the constructor and rewire both rule out cycles by
 * linking only from a lower index to a higher one. The caller's generator supplies the randomness,
 * so adding or moving a draw changes the graph a given state yields. Changes touch plain fields
 * that processing reads, so they must not overlap a run.
 */
#include "stress/StressGraph.h"

#include <oskan/data_flow/connectors/Connect.h>

namespace OskanTest {

namespace {

// The bounds are inclusive, so count must be at least 1: with 0, count - 1 would wrap to the
// largest size_t.
std::size_t pick(std::mt19937_64& random, std::size_t count)
{
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

bool chance(std::mt19937_64& random, double probability)
{
    return std::bernoulli_distribution(probability)(random);
}

std::string linkName(const Oskan::DataFlow::Connector& connector)
{
    const Oskan::DataFlow::String id = connector.node()->debugId();
    return std::string(id.data(), id.size()) + "." + std::string(connector.name().data(), connector.name().size());
}

} // namespace

StressGraph::StressGraph(std::mt19937_64& random, RunRecord& record, const std::string& prefix)
{
    const std::size_t count = 2 + pick(random, 9);
    for (std::size_t i = 0; i < count; ++i)
    {
        nodes_.push_back(std::make_unique<StressNode>(prefix + std::to_string(i), static_cast<int>(i), record));
        StressNode& node = *nodes_.back();
        node.behaviour = randomBehaviour(random);
        // Node 0 has no earlier node to draw from. Later nodes get 0 to 3 inputs, each with a new
        // output on its producer, so no output feeds two inputs.
        const std::size_t inputs = i == 0 ? 0 : pick(random, 4);
        for (std::size_t k = 0; k < inputs; ++k)
            node.addLinkedInput(nodes_[pick(random, i)]->addOutputConnector());
    }
    // An output that holds data makes its node not ready, so that nothing is processed twice.
    for (auto& node : nodes_)
        if (node->numberOfOutputs() == 0)
            node->addOutputConnector();
}

Behaviour StressGraph::randomBehaviour(std::mt19937_64& random)
{
    static const Failure failures[] = {Failure::eNone,  Failure::eNone,           Failure::eNone,
                                       Failure::eNone,  Failure::eNone,           Failure::eProcess,
                                       Failure::eSlice, Failure::eProcessForeign, Failure::eSliceForeign};
    static const std::uint64_t units[] = {0, 1, 1, 3, 1000};
    Behaviour behaviour;
    behaviour.sliced = chance(random, 0.5);
    behaviour.indexCount = pick(random, 65);
    behaviour.unitsPerIndex = units[pick(random, std::size(units))];
    behaviour.failure = failures[pick(random, std::size(failures))];
    // For an empty range 0 is not below indexCount, so slicesFail stays false.
    behaviour.failingIndex = behaviour.indexCount == 0 ? 0 : pick(random, behaviour.indexCount);
    behaviour.vetoed = chance(random, 0.1);
    return behaviour;
}

void StressGraph::addTo(Oskan::DataFlow::Controller& controller)
{
    for (auto& node : nodes_)
        controller.addNode(node.get());
    controller.setSinkNode(nodes_.back().get());
}

void StressGraph::changeBehaviour(std::mt19937_64& random)
{
    // C++17 evaluates the right side first, so the behaviour is drawn before the node is picked.
    nodes_[pick(random, nodes_.size())]->behaviour = randomBehaviour(random);
}

std::vector<StressGraph::InputRef> StressGraph::linkedInputs() const
{
    std::vector<InputRef> inputs;
    for (const auto& node : nodes_)
        for (std::size_t i = 0; i < node->numberOfInputs(); ++i)
            inputs.push_back({node.get(), i});
    return inputs;
}

bool StressGraph::rewire(std::mt19937_64& random)
{
    const std::vector<InputRef> inputs = linkedInputs();
    if (inputs.size() < 2)
        return false;
    // Both picks may name the same input, which the test for equal outputs catches. Links 1 to 4
    // and 2 to 3 can become 2 to 4 and 1 to 3; links 1 to 2 and 3 to 4 cannot swap, as 3 would
    // feed 2.
    const InputRef a = inputs[pick(random, inputs.size())];
    const InputRef b = inputs[pick(random, inputs.size())];
    StressNode& producerA = a.consumer->producer(a.input);
    StressNode& producerB = b.consumer->producer(b.input);
    // Links always run from a lower index to a higher one, which keeps the graph acyclic.
    if (producerA.index() >= b.consumer->index() || producerB.index() >= a.consumer->index())
        return false;
    // Both outputs are fetched before the first Connect, after which input a no longer names
    // outputA.
    auto& outputA = static_cast<TestOutput&>(*a.consumer->in(a.input).connectedOutput());
    auto& outputB = static_cast<TestOutput&>(*b.consumer->in(b.input).connectedOutput());
    if (&outputA == &outputB)
        return false;
    Oskan::DataFlow::Connect(a.consumer->in(a.input), outputB);
    Oskan::DataFlow::Connect(b.consumer->in(b.input), outputA);
    return true;
}

std::string StressGraph::linkFault() const
{
    for (const auto& node : nodes_)
    {
        for (std::size_t i = 0; i < node->numberOfInputs(); ++i)
        {
            const Oskan::DataFlow::InputConnector& input = *node->input(i);
            if (input.connectedOutput() == nullptr)
                return linkName(input) + " lost its link";
            if (input.connectedOutput()->connectedInput() != &input)
                return linkName(input) + " names an output that does not name it";
        }
        for (std::size_t i = 0; i < node->numberOfOutputs(); ++i)
        {
            const Oskan::DataFlow::OutputConnector& output = *node->output(i);
            // An output without an input is no fault: the constructor adds such outputs to nodes
            // that feed no other.
            if (output.connectedInput() != nullptr && output.connectedInput()->connectedOutput() != &output)
                return linkName(output) + " names an input that does not name it";
        }
    }
    return "";
}

} // namespace OskanTest
