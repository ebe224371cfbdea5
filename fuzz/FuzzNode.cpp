#include "FuzzNode.h"

#include "FuzzCheck.h"
#include "FuzzController.h"
#include "TypedInput.h"
#include "TypedOutput.h"

#include <oskan/core/InternalException.h>
#include <oskan/core/ParameterException.h>

#include <stdexcept>
#include <string>
#include <utility>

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
const char* const FuzzNode::kFlushFailureText = "fuzz node flush failure";

FuzzNode::FuzzNode(const Oskan::DataFlow::String& name, FuzzShared& shared) : Node(name), shared_(shared) {}

// A connector is kept only once the library took it, so that an allocation failure in between
// leaves the node's own list and the library's alike.
void FuzzNode::addTypedInput(bool floating)
{
    auto input = typedConnector<TypedInput, Oskan::DataFlow::InputConnector>(floating,
                                                                             connectorName("in", inputs_.size()), this);
    inputs_.reserve(inputs_.size() + 1);
    addInput(input.get());
    inputs_.push_back(std::move(input));
}

void FuzzNode::addTypedOutput(bool floating)
{
    auto output = typedConnector<TypedOutput, Oskan::DataFlow::OutputConnector>(
        floating, connectorName("out", outputs_.size()), this);
    outputs_.reserve(outputs_.size() + 1);
    addOutput(output.get());
    outputs_.push_back(std::move(output));
}

std::unique_ptr<Oskan::DataFlow::InputConnector> FuzzNode::copyOfInput(std::size_t index) const
{
    const Oskan::DataFlow::InputConnector* original = inputs_.at(index).get();
    if (const auto* floating = dynamic_cast<const TypedInput<float>*>(original))
        return std::make_unique<TypedInput<float>>(*floating);
    return std::make_unique<TypedInput<int>>(dynamic_cast<const TypedInput<int>&>(*original));
}

// A lone walk asks a node that is ready on arrival once, and one that is not twice (on
// arrival and after its producers); either way a true answer is followed by the processing.
bool FuzzNode::isReady() const
{
    const bool ready = Node::isReady();
    const std::uint64_t walk = FuzzController::currentWalk();
    if (walk != 0 && shared_.lone.load())
    {
        require(readyAnswered_.load() != walk, "a lone walk asked isReady again after it had answered true");
        if (ready)
            readyAnswered_ = walk;
    }
    return ready;
}

void FuzzNode::flush()
{
    ++flushes_;
    if (failsInFlush)
        throw Oskan::ParameterException(__FILE__, __LINE__, kFlushFailureText);
    Node::flush();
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
    // Only slices that did their work count.
    covered_ += end - begin;
}

void FuzzNode::internalProcess()
{
    const std::uint64_t walk = FuzzController::currentWalk();
    require(isProcessing(), "a node processed without its processing flag");
    require(lastWalk_ != walk, "a node processed twice in one walk");
    lastWalk_ = walk;
    readyAnswered_ = 0;
    checkReady();
    if (held)
        shared_.gate.pass();
    if (waitsInOwnFrame && FuzzController::inFrame())
        waitInOwnFrame();
    if (failsInProcess)
        failNow();
    if (sliced)
        processSlices();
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

// The slices run on the controller whose walk processes the node, whether or not the node was
// handed to it (or to any controller). A loop that leaves part of the range undone is noted.
void FuzzNode::processSlices()
{
    FuzzController* running = FuzzController::running();
    require(Oskan::DataFlow::Controller::processingController(this) == running,
            "processingController names another controller than the one whose walk runs the node");
    covered_ = 0;
    running->processSlices(this);
    if (unitsPerIndex != 0 && covered_.load() != indexCount)
        incompleteIn_ = running;
}

void FuzzNode::waitInOwnFrame()
{
    try
    {
        FuzzController::running()->wait(0.0, 0.0);
    }
    catch (const Oskan::InternalException& refusal)
    {
        shared_.refusedWaitText = refusal.text();
        throw;
    }
    fail("a wait called inside its own frame returned");
}

void FuzzNode::failNow() const
{
    if (failsForeign)
        throw std::runtime_error(kFailureText);
    throw Oskan::ParameterException(__FILE__, __LINE__, kFailureText);
}

} // namespace OskanFuzz
