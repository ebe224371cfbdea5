#include "RunOperations.h"

#include "FuzzCheck.h"
#include "FuzzTrace.h"
#include "JoiningThread.h"

#include <oskan/core/ParameterException.h>
#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/private/ControllerProbe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>

namespace OskanFuzz {
namespace RunOperations {

using Oskan::DataFlow::Controller;
using Oskan::DataFlow::internal::ControllerImpl;
using Oskan::DataFlow::internal::ControllerProbe;

namespace {

// Polls of 0.1 ms while waiting for a held frame: together longer than the gate's limit.
constexpr int kPolls = 60000;
// In seconds, like the timeouts given to finish: 60000 polls of 0.0001 s make 6 s.
constexpr double kPollInterval = 0.0001;

enum HeldAction : std::size_t
{
    eNothing,
    eFlush,
    eCopy,
    eAssign,
    eNegativeTimeout,
    ePumpWhilePolling,
    eIdleController,
    eEdit,
    eStopAndEdit,
    // Not an action but their number, 8, used as the bound when decoding; it must stay last.
    eHeldActions
};

bool listed(const Controller& controller, const FuzzNode& node)
{
    // Compares addresses, so two nodes of the same name are not confused.
    return std::count(controller.nodesBegin(), controller.nodesEnd(), &node) != 0;
}

// Runs `controller.process()`; its failures must be expected ones.
void processNow(FuzzState& state, Controller& controller)
{
    try
    {
        controller.process();
    }
    catch (const std::exception& failure)
    {
        trace("  failed: %s\n", failure.what());
        // Catching here keeps a node's intended failure from ending the operation; the state
        // decides which failures the nodes' settings explain.
        require(state.isExpectedFailure(failure), "process() ended with an unexpected exception");
    }
    // Applies after a failure as well as after success: an exception must not leave the controller
    // running.
    require(controller.controllerStatus() == Controller::eStopped, "process() left the controller running");
}

// true when the graph was flushed; a node's flush failure counts as an attempt to flush.
bool tryFlush(Controller& controller)
{
    try
    {
        return controller.flushGraph();
    }
    catch (const Oskan::ParameterException& failure)
    {
        require(std::strcmp(failure.text(), FuzzNode::kFlushFailureText) == 0, "flushGraph threw otherwise");
        // Nodes were already being flushed when this was thrown. Answering false would let a flush
        // during a running frame pass as a refusal.
        return true;
    }
}

int flushesOfAllNodes(FuzzState& state)
{
    int flushes = 0;
    // Sums over the whole pool, not just one controller's list, so a flush of any pool node
    // changes the total.
    state.forEachNode([&flushes](FuzzNode& node) { flushes += node.flushes(); });
    return flushes;
}

// True when the controller refuses each kind of edit.
bool refusesEdits(FuzzController& controller, FuzzNode* node)
{
    return !controller.addNode(node) && !controller.removeAllNodes() &&
           !controller.registerProcessingCompletedCallback(nullptr, nullptr);
}

// Polls until a frame waits at the gate; false when the frames ended without reaching a held
// node. wait keeps its timeout only while the controller runs: once one frame has stopped it (a
// failure, the end of its walk) while another is still on its way to the gate, wait waits for
// every frame without a timeout. So the frames are polled by their count, and wait is called once
// none is attached: it then answers true at once, and no frame is held.
bool pollUntilHeld(FuzzState& state, FuzzController& controller)
{
    const FuzzGate& gate = state.shared().gate;
    for (int poll = 0; poll < kPolls; ++poll)
    {
        if (gate.entered() > 0)
            return true;
        if (ControllerProbe::referenceCount(controller) == 1)
        {
            require(state.finish(controller, 0.0, kPollInterval) && gate.entered() == 0,
                    "wait returned true while its frame was held");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(kPollInterval));
    }
    fail("no frame made progress while its host polled");
}

// A second host thread that waits for the held frames, which lets it run one of them: with the
// scheduler's worker in the other, the held frames then take every thread of the scheduler.
std::unique_ptr<JoiningThread> waitOnSecondHost(FuzzState& state, FuzzController& controller)
{
    // Cleared before the thread starts, because from then on two host threads can run nodes;
    // OpenGateOnExit sets it again.
    state.shared().lone = false;
    // The thread works on references, so state and controller must outlive it; heldFrame joins it
    // before it returns.
    auto secondHost = std::make_unique<JoiningThread>([&state, &controller] {
        // An exception that left a thread's function would terminate the program, so the wait runs
        // inside this wrapper.
        state.survivingAllocationFailure(
            [&] { require(state.finish(controller, 60.0, 0.0), "a held frame did not end within a minute"); });
    });
    // Time for it to take a frame; whether it did decides only whether a fault shows.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Handed out unjoined, since joining now would wait for frames that only the caller's opening
    // of the gate releases.
    return secondHost;
}

// Sets a flag when it goes out of scope, also while an exception unwinds.
class SetOnExit
{
public:
    explicit SetOnExit(std::atomic<bool>& flag) : flag_(flag) {}
    ~SetOnExit() { flag_ = true; }
    SetOnExit(const SetOnExit&) = delete;
    SetOnExit& operator=(const SetOnExit&) = delete;

private:
    // Only a reference, so the flag must be declared before the guard and before any thread that
    // reads it.
    std::atomic<bool>& flag_;
};

// Opens the gate when the operation ends, also when an exception ends it, so that no frame and
// no second host stays held.
class OpenGateOnExit
{
public:
    // Changes nothing yet: closing the gate and clearing lone are left to the operation, before or
    // after the guard is made.
    explicit OpenGateOnExit(FuzzShared& shared) : shared_(shared) {}
    ~OpenGateOnExit()
    {
        shared_.gate.open();
        shared_.lone = true;
    }
    OpenGateOnExit(const OpenGateOnExit&) = delete;
    OpenGateOnExit& operator=(const OpenGateOnExit&) = delete;

private:
    FuzzShared& shared_;
};

void actWhileHeld(FuzzState& state, FuzzController& controller, FuzzController& other, std::size_t action,
                  FuzzNode* node)
{
    const FuzzGate& gate = state.shared().gate;
    switch (action)
    {
    case eFlush:
    {
        const int flushes = flushesOfAllNodes(state);
        require(!tryFlush(controller) && flushesOfAllNodes(state) == flushes,
                "flushGraph flushed the graph while a frame was running");
        break;
    }
    case eCopy:
    {
        const FuzzController copy(controller);
        require(copy.controllerStatus() == Controller::eStopped, "a copy of a running controller runs without a frame");
        break;
    }
    case eAssign:
        other = controller;
        require(other.controllerStatus() == Controller::eStopped,
                "a controller assigned from a running one runs without a frame");
        break;
    case eNegativeTimeout:
    {
        const int sleeps = controller.sleeps();
        require(!state.finish(controller, -1.0, 0.001) && controller.sleeps() == sleeps,
                "wait with a negative timeout slept or returned true while its frame was held");
        break;
    }
    case ePumpWhilePolling:
        controller.opensGateOnSleep = true;
        require(state.finish(controller, 10.0, 0.0), "wait with an interval of 0 timed out");
        controller.opensGateOnSleep = false;
        require(!gate.expired(), "wait with an interval of 0 never slept while its frame waited for that");
        break;
    case eIdleController:
        require(state.finish(other, 10.0, 0.0) && !gate.expired(),
                "wait on a controller without frames waited for another controller's held frames");
        {
            const FuzzController idle(state.shared());
        }
        require(!gate.expired(), "a controller without frames waited for another controller's frames when destroyed");
        other.processAsync();
        require(!gate.expired(), "processAsync waited for another controller's held frames");
        break;
    case eEdit:
        require(refusesEdits(controller, node), "an edit was accepted while a frame was running");
        break;
    case eStopAndEdit:
        // A stopped status does not end the frame: edits are refused while it is attached.
        controller.stop();
        require(refusesEdits(controller, node),
                "an edit was accepted while a frame was attached to a stopped controller");
        break;
    default:
        break;
    }
}

} // namespace

void process(FuzzState& state, ByteReader& bytes)
{
    FuzzNode* sink = state.node(bytes);
    FuzzController* controller = state.selected();
    if (controller == nullptr)
        return;
    controller->setSinkNode(sink);
    // Comes before the run, as checkRun afterwards judges what happened since. The true passed
    // there fits one frame that nothing cancelled; cancelled or overlapping runs pass false.
    state.startRun();
    processNow(state, *controller);
    state.checkRun(*controller, true);
}

void processAsync(FuzzState& state, ByteReader& bytes)
{
    FuzzNode* sink = state.node(bytes);
    const bool cancel = bytes.flag();
    FuzzController* controller = state.selected();
    if (controller == nullptr)
        return;
    controller->setSinkNode(sink);
    // Read before the run, because the run itself can change it and the check below is about the
    // state it started from.
    const bool mustStayCancelled = controller->flushFailed;
    const int frames = controller->framesRun();
    state.startRun();
    controller->processAsync();
    // Follows the start at once, so it can meet the frame before, during or after its work.
    if (cancel)
        controller->cancelProcess();
    require(state.finish(*controller, 60.0, 0.0001), "a frame did not end within a minute of polling");
    // Reads as an implication: only if a flush had failed beforehand must the number of frames run
    // stay the same.
    require(!mustStayCancelled || controller->framesRun() == frames,
            "a frame ran although a failed flush had left the group cancelled");
    state.checkRun(*controller, !cancel);
    // flushFailed is read afresh: if a flush failed during this run, listed nodes may rightly keep
    // their flags. Nodes outside the list are not examined.
    if (cancel && !controller->flushFailed)
        state.forEachNode([&](FuzzNode& node) {
            require(!listed(*controller, node) || !node.isProcessing(),
                    "a listed node kept its processing flag after a cancelled wait");
        });
}

void flush(FuzzState& state, ByteReader&)
{
    FuzzController* controller = state.selected();
    if (controller == nullptr)
        return;
    try
    {
        require(controller->flushGraph(), "flushGraph refused");
    }
    catch (const Oskan::ParameterException& failure)
    {
        // Returns before the flags are checked, since a flush ended by an exception need not have
        // reached every node.
        require(std::strcmp(failure.text(), FuzzNode::kFlushFailureText) == 0, "flushGraph threw otherwise");
        return;
    }
    state.forEachNode([&](FuzzNode& node) {
        require(!listed(*controller, node) || !node.isProcessing(), "a flushed node kept its processing flag");
    });
}

void enlist(FuzzState& state, ByteReader& bytes)
{
    FuzzNode* member = state.node(bytes);
    const std::size_t way = bytes.below(3);
    FuzzController* controller = state.selected();
    if (controller == nullptr)
        return;
    // Handled before the test for a missing member, because emptying the list needs none.
    if (way == 2)
    {
        require(controller->removeAllNodes(), "removeAllNodes refused");
        return;
    }
    if (member == nullptr)
        return;
    if (way == 0)
    {
        // Must succeed whether the node was free, already listed here or listed by another
        // controller, and must leave this controller as its owner.
        require(controller->addNode(member) && member->controller() == controller, "addNode");
        return;
    }
    // Taken before the removal, which changes the very fact its answer is compared with.
    const bool wasListed = listed(*controller, *member);
    require(controller->removeNode(member) == wasListed, "removeNode answers whether the node was listed");
}

void changeSettings(FuzzState& state, ByteReader& bytes)
{
    static const std::size_t grains[] = {0, 1, 5, 4096};
    // The lowest bit picks the setting, the bits above it the value: 6 sets the grain size to
    // grains[3], which is 4096, and 3 turns single thread mode on.
    const std::uint8_t choice = bytes.byte();
    // The grain size is a static setting for all controllers, so this branch works without a
    // selected one.
    if ((choice & 1) == 0)
        Controller::setMinimumGrainSize(grains[(choice >> 1) % std::size(grains)]);
    else if (FuzzController* controller = state.selected())
        controller->setSingleThreadMode((choice & 2) != 0);
}

void cancelIdle(FuzzState& state, ByteReader& bytes)
{
    const std::size_t way = bytes.below(3);
    FuzzController* controller = state.selected();
    if (controller == nullptr)
        return;
    // Cancels with no frame to receive it, then tries one of three ways to go on from there.
    controller->cancelProcess();
    // The result of tryFlush is ignored, as only an unexpected exception matters. The wait has a
    // timeout of 0, so it must find at once that nothing runs.
    if (way == 0)
        controller->stop();
    else if (way == 1)
        tryFlush(*controller);
    else
        require(state.finish(*controller, 0.0, 0.0), "wait on a cancelled controller without frames timed out");
}

void heldFrame(FuzzState& state, ByteReader& bytes)
{
    FuzzNode* sink = state.node(bytes);
    const std::size_t frames = 1 + bytes.below(2);
    const std::size_t action = bytes.below(eHeldActions);
    FuzzController& other = state.other(bytes);
    FuzzController* controller = state.selected();
    if (controller == nullptr)
        return;
    FuzzGate& gate = state.shared().gate;
    controller->setSinkNode(sink);
    // Declared outside the inner scope so that it is destroyed after the gate's guard, also when
    // an exception unwinds. Joining while the gate is closed would wait for the frames it holds.
    std::unique_ptr<JoiningThread> secondHost;
    {
        // The gate opens when this scope ends, before the second host is joined.
        const OpenGateOnExit openGate(state.shared());
        state.shared().lone = frames == 1;
        // Closed only once the guard exists, so that an exception from any later line opens it
        // again.
        gate.close();
        state.startRun();
        for (std::size_t i = 0; i < frames; ++i)
            controller->processAsync();
        // False means that the frames ended without meeting a held node; there is then nothing to
        // act on.
        if (pollUntilHeld(state, *controller))
        {
            if (action == eIdleController)
                secondHost = waitOnSecondHost(state, *controller);
            actWhileHeld(state, *controller, other, action, sink);
        }
    }
    // Joined before this thread waits, so the second host is no longer using the controller in the
    // checks below.
    secondHost.reset();
    require(state.finish(*controller, 60.0, 0.0001), "a held frame did not end within a minute of polling");
    // Only this action starts a frame on the other controller. If it was not carried out, the wait
    // has nothing to wait for.
    if (action == eIdleController)
        require(state.finish(other, 60.0, 0.0001), "a frame did not end within a minute of polling");
    require(!gate.expired(), "a held frame waited past the gate's limit: the host was blocked");
    // A second processAsync empties the failure that the first frame stored.
    state.checkRun(*controller, frames == 1);
}

void cancelFromThread(FuzzState& state, ByteReader& bytes)
{
    FuzzNode* sink = state.node(bytes);
    // From 1 to 16 frames one after another, with 0 to 63 yields between cancellations, so that
    // they fall at varying points of a frame.
    const int rounds = 1 + static_cast<int>(bytes.below(16));
    const double interval = bytes.flag() ? 0.0001 : 0.0;
    const int pause = static_cast<int>(bytes.below(64));
    FuzzController* controller = state.selected();
    if (controller == nullptr)
        return;
    controller->setSinkNode(sink);
    // Declared before the canceller, which reads it by reference until it is joined.
    std::atomic<bool> done{false};
    {
        JoiningThread canceller([&] {
            // Runs through all rounds, so cancellations also fall between two frames and not only
            // inside one.
            while (!done.load())
            {
                controller->cancelProcess();
                for (int i = 0; i < pause; ++i)
                    std::this_thread::yield();
            }
        });
        // Destroyed first: the canceller stops before it is joined.
        const SetOnExit stop(done);
        for (int round = 0; round < rounds; ++round)
        {
            controller->processAsync();
            require(state.finish(*controller, 60.0, interval), "a frame did not end within a minute of polling");
        }
    }
    // The canceller may strike once more after the last round's wait. With the thread joined, this
    // wait has to clear what it left, and the status check shows whether it did.
    require(state.finish(*controller, 60.0, 0.0), "wait after the last cancellation timed out");
    require(controller->controllerStatus() == Controller::eStopped,
            "a cancellation was lost: the controller stays cancelled after wait");
    state.checkRun(*controller, false);
}

void sharedWalk(FuzzState& state, ByteReader& bytes)
{
    static const int pauses[] = {0, 5, 50};
    FuzzNode* sink = state.node(bytes);
    FuzzNode* otherSink = state.node(bytes);
    const std::size_t frames = 1 + bytes.below(2);
    // 0, 5 or 50 milliseconds.
    const std::chrono::milliseconds pause(pauses[bytes.below(std::size(pauses))]);
    FuzzController& other = state.other(bytes);
    FuzzController* controller = state.selected();
    if (controller == nullptr)
        return;
    // Both sinks are set before the second thread exists, so no controller is edited while the
    // other host uses it. The two graphs may have nodes in common.
    controller->setSinkNode(sink);
    other.setSinkNode(otherSink);
    {
        state.shared().lone = false;
        // A held node keeps this walk in it (and its lock) for the pause.
        state.shared().gate.close(pause);
        // Keeps the second host from spinning for ever when this walk meets no held node, in which
        // case entered() stays 0.
        std::atomic<bool> hostDone{false};
        JoiningThread secondHost([&] {
            // Starts the other controller's frames once a node is held, so that the two walks
            // overlap.
            while (state.shared().gate.entered() == 0 && !hostDone.load())
                std::this_thread::yield();
            state.survivingAllocationFailure([&] {
                for (std::size_t i = 0; i < frames; ++i)
                    other.processAsync();
                require(state.finish(other, 60.0, 0.0), "a frame did not end within a minute");
            });
        });
        // Destroyed before the second host is joined.
        const OpenGateOnExit openGate(state.shared());
        // Destruction runs backwards: the flag is set, the gate opens, then the second host is
        // joined. Joined any earlier, it could still be waiting for one of them.
        const SetOnExit done(hostDone);
        processNow(state, *controller);
    }
    // False for both, since each walk may have met nodes the other was using. The second host is
    // joined by now, so neither controller is still in use.
    state.checkRun(*controller, false);
    state.checkRun(other, false);
}

// A new scheduler of 1, 2, 4 or 8 threads (the cap is raised to 8 for the whole run).
void changeScheduler(FuzzState&, ByteReader& bytes)
{
    const std::size_t counts[] = {1, 2, 4, 8};
    const std::size_t count = counts[bytes.below(std::size(counts))];
    ControllerImpl::terminateScheduler();
    Controller::setNumberOfThreads(count);
    ControllerImpl::initializeScheduler(count);
    require(ControllerImpl::schedulerThreadCount() == count, "a new scheduler has another thread count");
}

} // namespace RunOperations
} // namespace OskanFuzz
