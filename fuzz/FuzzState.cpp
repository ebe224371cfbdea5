/*
 * Turns input bytes into picks from a fixed pool of nodes and a few controllers, then judges what
 * the picked objects did. Slots may be empty, so a pick can yield null. A run is bracketed by
 * startRun, which clears the nodes' incomplete marks, and checkRun, which reads them together with
 * the controller's stored exception. Which failures are acceptable depends on one lasting fact,
 * whether an allocation was ever made to fail. The link, identifier and status checks read the
 * pool and controllers afresh and keep nothing between calls.
 */
#include "FuzzState.h"

#include "FuzzCheck.h"
#include "FuzzTrace.h"

#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/InternalException.h>
#include <oskan/core/ParameterException.h>
#include <oskan/core/testing/FailureInjection.h>
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>

namespace OskanFuzz {

using Oskan::DataFlow::Controller;
using Oskan::DataFlow::InputConnector;
using Oskan::DataFlow::Node;
using Oskan::DataFlow::OutputConnector;

namespace {

// Compared as a whole with an InternalException's text in isExpectedFailure, so any difference in
// wording turns an expected cycle into a broken invariant.
const char* const kCycleText = "Cycle of links: the node is its own producer";

// The flush failure text is left out on purpose: finish accepts it when wait throws it, but a
// controller that stored it fails checkStoredException.
bool isNodeFailure(const char* text)
{
    return std::strcmp(text, FuzzNode::kFailureText) == 0 || std::strcmp(text, CompletionRecord::kFailureText) == 0;
}

// A foreign failure stored in a frame or a slice keeps the original text after the condition's:
// the bare condition text means it was lost (or that memory ran out for it).
bool keepsItsText(const Oskan::CPURuntimeException& stored)
{
    // An exception built from the condition alone shows what the text looks like with nothing
    // appended; equal texts mean the original was lost.
    const Oskan::CPURuntimeException bare(Oskan::CPURuntimeException::eForeignException);
    return std::strcmp(stored.what(), bare.what()) != 0;
}

// Memory trouble excuses two things only: a foreign failure without its text, and the
// out-of-memory condition. Other conditions are unexpected even after a failed allocation.
bool isRuntimeFailure(const Oskan::CPURuntimeException& runtime, bool allocationFailed)
{
    if (runtime.condition() == Oskan::CPURuntimeException::eForeignException)
        return allocationFailed || keepsItsText(runtime);
    return allocationFailed && runtime.condition() == Oskan::CPURuntimeException::eOutOfMemory;
}

} // namespace

FuzzState::FuzzState()
{
    // Slot 0 matches the initial selected_, so selected() is not null at the start; the other
    // slots begin empty.
    controllers_[0] = makeController();
}

FuzzState::~FuzzState()
{
    // The copies first: their links may name outputs of the pool's nodes.
    copies_.clear();
    // Controllers go before the nodes, so that none is left listing a destroyed node.
    for (auto& controller : controllers_)
        controller.reset();
    for (auto& slot : pool_)
        slot.reset();
}

// Returns the slot itself, perhaps empty, so that the caller can fill, replace or reset it.
std::unique_ptr<FuzzNode>& FuzzState::nodeSlot(ByteReader& bytes)
{
    return pool_[bytes.below(kPoolSize)];
}

FuzzNode* FuzzState::node(ByteReader& bytes)
{
    return nodeSlot(bytes).get();
}

InputConnector* FuzzState::input(ByteReader& bytes)
{
    FuzzNode* owner = node(bytes);
    // Read before the owner is looked at, so an empty slot uses up the same bytes as a filled one.
    // The zero test below also guards the modulo; byte 7 on a node with 3 inputs picks input 1.
    const std::size_t index = bytes.byte();
    return owner == nullptr || owner->numberOfInputs() == 0 ? nullptr : owner->input(index % owner->numberOfInputs());
}

OutputConnector* FuzzState::output(ByteReader& bytes)
{
    FuzzNode* owner = node(bytes);
    const std::size_t index = bytes.byte();
    return owner == nullptr || owner->numberOfOutputs() == 0 ? nullptr
                                                             : owner->output(index % owner->numberOfOutputs());
}

std::unique_ptr<FuzzNode> FuzzState::makeNode(const char* name)
{
    return std::make_unique<FuzzNode>(Oskan::DataFlow::String(name), shared_);
}

void FuzzState::forget(const FuzzNode* node)
{
    for (auto& controller : controllers_)
    {
        if (!controller)
            continue;
        // A controller may list the node more than once, so removal repeats until removeNode
        // reports that nothing was left to remove.
        while (controller->removeNode(const_cast<FuzzNode*>(node)))
        {}
        // The sink is held apart from the list and would otherwise still point at the node.
        if (controller->getSinkNode() == node)
            controller->setSinkNode(nullptr);
    }
}

void FuzzState::forEachNode(const std::function<void(FuzzNode&)>& visit)
{
    for (auto& slot : pool_)
        if (slot)
            visit(*slot);
}

std::unique_ptr<FuzzController>& FuzzState::controllerSlot(ByteReader& bytes)
{
    return controllers_[bytes.below(kControllers)];
}

std::unique_ptr<FuzzController> FuzzState::makeController()
{
    auto controller = std::make_unique<FuzzController>(shared_);
    // The controller keeps a pointer to completions_, which is declared before controllers_ and so
    // outlives them.
    controller->registerProcessingCompletedCallback(&CompletionRecord::count, &completions_);
    return controller;
}

void FuzzState::select(ByteReader& bytes)
{
    selected_ = bytes.below(kControllers);
}

FuzzController& FuzzState::other(ByteReader& bytes)
{
    std::size_t index = bytes.below(kControllers);
    // Steps to the next slot, wrapping round: with slot 2 selected and 2 drawn, (2 + 1) % 3 gives
    // slot 0.
    if (index == selected_)
        index = (index + 1) % kControllers;
    if (!controllers_[index])
        controllers_[index] = makeController();
    return *controllers_[index];
}

// The first matching type decides, and its branch returns at once, so a ParameterException with an
// unknown text is not given a second chance as a std::runtime_error.
bool FuzzState::isExpectedFailure(const std::exception& failure) const
{
    if (const auto* internal = dynamic_cast<const Oskan::InternalException*>(&failure))
    {
        const std::string text = internal->text();
        // The emptiness test keeps an InternalException without text from matching before any wait
        // was refused.
        return text == "pSink" || text == "producerOutput" || text == kCycleText ||
               (!shared_.refusedWaitText.empty() && text == shared_.refusedWaitText);
    }
    if (const auto* parameter = dynamic_cast<const Oskan::ParameterException*>(&failure))
        return isNodeFailure(parameter->text());
    if (const auto* runtime = dynamic_cast<const Oskan::CPURuntimeException*>(&failure))
        return isRuntimeFailure(*runtime, allocationFailed());
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr)
        return allocationFailed();
    return dynamic_cast<const std::runtime_error*>(&failure) != nullptr &&
           std::strcmp(failure.what(), FuzzNode::kFailureText) == 0;
}

bool FuzzState::allocationFailed() const
{
    return allocationFailed_ || Oskan::Core::FailureInjection::failed();
}

void FuzzState::requireFailedAllocation(bool failed)
{
    require(failed, "std::bad_alloc although no allocation was made to fail");
}

void FuzzState::endFailingAllocation()
{
    Oskan::Core::FailureInjection::disarm();
    // Ors in the old value, so the flag never falls back to false and a second call, as after a
    // caught std::bad_alloc, changes nothing.
    allocationFailed_ = allocationFailed();
}

void FuzzState::recoverFromFailure()
{
    // Opened before the waits below, since a node held at the gate would keep its frame from
    // ending until the gate's limit passed.
    shared_.gate.open();
    shared_.lone = true;
    for (auto& controller : controllers_)
        if (controller)
        {
            controller->opensGateOnSleep = false;
            require(finish(*controller, 60.0, 0.0001), "a frame did not end within a minute of polling");
        }
}

bool FuzzState::finish(FuzzController& controller, double timeout, double interval)
{
    try
    {
        const bool ended = controller.wait(timeout, interval);
        controller.flushFailed = false;
        return ended;
    }
    catch (const std::bad_alloc&)
    {
        // Caught ahead of std::exception, which would report it as a broken invariant. It is
        // rethrown so that the operation ends as its caller expects.
        requireFailedAllocation(allocationFailed());
        throw;
    }
    catch (const std::exception& failure)
    {
        const auto* parameter = dynamic_cast<const Oskan::ParameterException*>(&failure);
        if (parameter == nullptr || std::strcmp(parameter->text(), FuzzNode::kFlushFailureText) != 0)
        {
            std::fprintf(stderr, "wait threw: %s\n", failure.what());
            fail("wait threw an exception that no node's flush raised");
        }
        controller.flushFailed = true;
    }
    return true;
}

void FuzzState::startRun()
{
    // Runs only set these marks; a stale one would make checkRun blame this run for an earlier
    // one's slices.
    forEachNode([](FuzzNode& node) { node.clearIncomplete(); });
}

void FuzzState::checkRun(FuzzController& controller, bool everyFailureKept)
{
    checkStoredException(controller);
    const bool stored = controller.getException() != nullptr;
    if (everyFailureKept)
        forEachNode([&](FuzzNode& node) {
            // If slices covering 6 of 10 indices finished, the node names the controller that ran
            // them, and that controller must hold a failure. Marks naming another controller are
            // ignored.
            require(stored || node.incompleteIn() != &controller,
                    "a run left a node's slices undone and stored no failure");
        });
}

void FuzzState::checkStoredException(const FuzzController& controller) const
{
    const boost::shared_ptr<Oskan::ExceptionBase> stored = controller.getException();
    // Traced before the check, so the text is already printed when the exception turns out to be
    // unexpected.
    if (stored)
        trace("  stored: %s\n", stored->what());
    require(!stored || isExpectedFailure(*stored), "the controller stored an unexpected exception");
}

void FuzzState::checkInvariants() const
{
    // An operation that starts a frame must therefore see it end before it returns. Empty slots
    // pass.
    for (const auto& controller : controllers_)
        require(!controller || controller->controllerStatus() == Controller::eStopped,
                "a controller is not stopped between operations");
    checkLinks();
    checkIdentifiers();
}

void FuzzState::checkLinks() const
{
    // Collected first, so that a peer's owner can be looked up by address without touching the
    // owner. Copied inputs are not visited, because their links are one-sided.
    std::set<const Node*> alive;
    for (const auto& slot : pool_)
        if (slot)
            alive.insert(slot.get());
    for (const Node* member : alive)
    {
        for (std::size_t i = 0; i < member->numberOfInputs(); ++i)
        {
            const OutputConnector* peer = member->input(i)->connectedOutput();
            require(peer == nullptr || (alive.count(peer->node()) != 0 && peer->connectedInput() == member->input(i)),
                    "an input's link is not returned by its output");
        }
        // The input side alone would miss an output that still names an input which has let go of
        // it.
        for (std::size_t i = 0; i < member->numberOfOutputs(); ++i)
        {
            const InputConnector* peer = member->output(i)->connectedInput();
            require(peer == nullptr || (alive.count(peer->node()) != 0 && peer->connectedOutput() == member->output(i)),
                    "an output's link is not returned by its input");
        }
    }
}

void FuzzState::checkIdentifiers() const
{
    std::set<std::string> identifiers;
    for (const auto& slot : pool_)
        if (slot)
        {
            const Oskan::DataFlow::String id = slot->debugId();
            require(identifiers.insert(std::string(id.data(), id.size())).second,
                    "two living nodes share an identifier");
        }
}

// Checks that the list is closed under links in both directions: for A linked to B linked to C,
// starting at B, it must begin with B and also hold A and C.
void FuzzState::checkReachable(const FuzzNode& start) const
{
    const auto reached = Oskan::DataFlow::NodeDebugUtils::getReachableNodes(&start);
    require(!reached.empty() && reached.front() == &start, "the reachable nodes start elsewhere");
    const std::set<const Node*> listed(reached.begin(), reached.end());
    // The set drops repeats, so 4 entries with 3 distinct nodes fail here.
    require(listed.size() == reached.size(), "a reachable node is listed twice");
    for (const Node* member : reached)
    {
        for (std::size_t i = 0; i < member->numberOfInputs(); ++i)
            if (const OutputConnector* peer = member->input(i)->connectedOutput())
                require(listed.count(peer->node()) != 0, "a producer of a reachable node is missing");
        for (std::size_t i = 0; i < member->numberOfOutputs(); ++i)
            if (const InputConnector* peer = member->output(i)->connectedInput())
                require(listed.count(peer->node()) != 0, "a consumer of a reachable node is missing");
    }
}

} // namespace OskanFuzz
