#include "FuzzNode.h"

#include "FuzzCheck.h"
#include "TypedInput.h"
#include "TypedOutput.h"

#include <oskan/core/ParameterException.h>
#include <oskan/data_flow/controllers/Controller.h>

#include <stdexcept>
#include <string>

namespace OskanFuzz {

namespace {

Oskan::DataFlow::String connectorName(const char* prefix, std::size_t index)
{
    const std::string text = prefix + std::to_string(index);
    return Oskan::DataFlow::String(text.data(), text.size());
}

// A connector of class Typed carrying float or int data.
template <template <class> class Typed, class Connector>
std::unique_ptr<Connector> typedConnector(bool floating, const Oskan::DataFlow::String& name,
                                          Oskan::DataFlow::Node* node)
{
    if (floating)
        return std::make_unique<Typed<float>>(name, node);
    return std::make_unique<Typed<int>>(name, node);
}

} // namespace

const char* const FuzzNode::kFailureText = "fuzz node failure";

FuzzNode::FuzzNode(const Oskan::DataFlow::String& name, const std::uint64_t& walk) : Node(name), walk_(walk) {}

void FuzzNode::addTypedInput(bool floating)
{
    inputs_.push_back(typedConnector<TypedInput, Oskan::DataFlow::InputConnector>(
        floating, connectorName("in", inputs_.size()), this));
    addInput(inputs_.back().get());
}

void FuzzNode::addTypedOutput(bool floating)
{
    outputs_.push_back(typedConnector<TypedOutput, Oskan::DataFlow::OutputConnector>(
        floating, connectorName("out", outputs_.size()), this));
    addOutput(outputs_.back().get());
}

Oskan::DataFlow::Node::BlockedRange FuzzNode::rangeToProcess() const
{
    return BlockedRange(unitsPerIndex, indexCount);
}

void FuzzNode::processSlice(std::size_t begin, std::size_t end)
{
    require(begin < end && end <= indexCount, "a slice outside the node's range");
    if (failsInSlice && begin == 0)
        failNow();
}

void FuzzNode::internalProcess()
{
    require(isProcessing(), "a node processed without its processing flag");
    require(lastWalk_ != walk_, "a node processed twice in one walk");
    lastWalk_ = walk_;
    checkReady();
    if (failsInProcess)
        failNow();
    // A node reached through its links may belong to no controller.
    if (sliced && controller() != nullptr)
        controller()->processSlices(this);
    for (auto& output : outputs_)
        output->setDataPtr(&payload_);
}

void FuzzNode::checkReady() const
{
    for (const auto& input : inputs_)
        require(input->dataAvailable(), "a node processed while a producer holds no data");
    for (const auto& output : outputs_)
        require(output->bound() || !output->hasData(), "a node processed while its own output holds data");
}

void FuzzNode::failNow() const
{
    if (failsForeign)
        throw std::runtime_error(kFailureText);
    throw Oskan::ParameterException(__FILE__, __LINE__, kFailureText);
}

} // namespace OskanFuzz
