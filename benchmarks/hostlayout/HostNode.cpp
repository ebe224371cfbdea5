/*
 * Builds a node with its connectors and runs its arithmetic when the framework calls
 * internalProcess. The vectors own the connectors, and the base class is handed raw pointers to
 * them, which stay valid as the vectors grow.
 */
#include "HostNode.h"

#include "HostWork.h"

namespace OskanBench {

HostNode::HostNode(std::size_t index, std::size_t inputCount, std::size_t outputCount)
    : Node("Host"), seed_(HostWork::seedOf(index)), accumulator_(HostWork::initialAccumulatorOf(index))
{
    for (std::size_t input = 0; input < inputCount; ++input) {
        inputs_.push_back(std::make_unique<HostInput>(this));
        addInput(inputs_.back().get());
    }
    for (std::size_t output = 0; output < outputCount; ++output) {
        outputs_.push_back(std::make_unique<HostOutput>(this));
        addOutput(outputs_.back().get());
    }
}

void HostNode::work()
{
    std::uint64_t sum = seed_;
    for (const std::unique_ptr<HostInput>& input : inputs_)
        sum += input->value();
    accumulator_ = HostWork::mixed(accumulator_, sum);
    // The outputs share the address of accumulator_, not a copy, so consumers read whatever it
    // holds at that moment.
    for (const std::unique_ptr<HostOutput>& output : outputs_)
        output->setDataPtr(&accumulator_);
}

void HostNode::clearOutputs()
{
    for (const std::unique_ptr<HostOutput>& output : outputs_)
        output->setDataPtr(nullptr);
}

void HostNode::internalProcess()
{
    work();
}

} // namespace OskanBench
