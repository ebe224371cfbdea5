/*
 * Creates and registers the node's connectors, then publishes one sum on all its outputs.
 */
#include "SumNode.h"

namespace OskanBench {

SumNode::SumNode(std::size_t inputCount, std::size_t outputCount) : Node("Sum"), output_(this)
{
    for (std::size_t i = 0; i < inputCount; ++i) {
        // Each input is a heap object, so the registered pointer stays valid when the vector
        // grows.
        inputs_.push_back(std::make_unique<ValueInput>(this));
        addInput(inputs_.back().get());
    }
    addOutput(&output_);
    // Starts at 1 because output_ is the first output.
    for (std::size_t i = 1; i < outputCount; ++i) {
        fanOut_.push_back(std::make_unique<ValueOutput>(this));
        addOutput(fanOut_.back().get());
    }
}

void SumNode::internalProcess()
{
    double sum = 1.0;
    for (const std::unique_ptr<ValueInput>& input : inputs_)
        sum += input->value();
    output_.publish(sum);
    for (const std::unique_ptr<ValueOutput>& output : fanOut_)
        output->publish(sum);
}

} // namespace OskanBench
