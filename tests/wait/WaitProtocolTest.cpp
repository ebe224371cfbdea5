#include "wait/ProbedChainTest.h"

#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/InternalException.h>

#include <atomic>
#include <stdexcept>
#include <thread>

// wait, cancellation, flushing and copying while frames run, with a scheduler of 1 thread and
// of 2. Assertions are on counts and orders; sleeps are counted through an overriding sleep.

using namespace OskanTest;

namespace {

class WaitProtocolTest : public ProbedChainTest
{};

// The frame runs on a scheduler thread while the host polls, so wait keeps its timeout.
TEST_P(WaitProtocolTest, WaitKeepsItsTimeoutWhileAFrameRuns)
{
    probe->realSleep = false;
    holdFrameAtGate();
    probe->processAsync();
    step("polling a held frame");
    EXPECT_FALSE(probe->wait(-1.0, 0.1));
    EXPECT_EQ(probe->sleeps, 0);
    EXPECT_FALSE(probe->wait(1.0, 0.5));
    EXPECT_EQ(probe->sleeps, 3);
    EXPECT_EQ(probe->controllerStatus(), Controller::eRunning);

    // An interval of 0 polls (through sleep) until the run ends: here, when the third sleep
    // lets the frame go.
    probe->sleeps = 0;
    probe->onSleep = [this](int count) {
        if (count == 3)
            gate.open();
    };
    step("polling at interval 0");
    EXPECT_TRUE(probe->wait(10.0, 0.0));
    EXPECT_GE(probe->sleeps, 3);
    EXPECT_EQ(chain->sink().processCount(), 1);
}

// A synchronous run on another thread is polled for like a frame.
TEST_P(WaitProtocolTest, WaitPollsForASynchronousRunOnAnotherThread)
{
    probe->realSleep = false;
    holdFrameAtGate();
    std::thread run([this] { probe->process(); });
    while (probe->controllerStatus() != Controller::eRunning)
        std::this_thread::yield();
    probe->onSleep = [this](int count) {
        if (count == 3)
            gate.open();
        std::this_thread::yield();
    };
    step("polling a synchronous run");
    EXPECT_TRUE(probe->wait(60.0, 0.001));
    EXPECT_GE(probe->sleeps, 3);
    run.join();
    EXPECT_EQ(probe->controllerStatus(), Controller::eStopped);
}

// A flush that fails while wait cleans up after a cancellation leaves the group cancelled: the
// next frame does not run until a wait has flushed successfully.
TEST_P(WaitProtocolTest, FailedFlushAfterCancellationKeepsTheNextFrameFromRunning)
{
    chain->node(0).out(0).probe.failingHook = "flush";
    probe->cancelProcess();
    EXPECT_THROW(probe->wait(60.0, 0.001), HookFailure);
    EXPECT_TRUE(loopsAreCancelled(*probe));

    probe->processAsync();
    step("waiting after a failed flush");
    chain->node(0).out(0).probe.failingHook.clear();
    EXPECT_TRUE(probe->wait(60.0, 0.001));
    EXPECT_EQ(probe->frames, 0);
    EXPECT_FALSE(loopsAreCancelled(*probe));

    probe->processAsync();
    EXPECT_TRUE(probe->wait(60.0, 0.001));
    EXPECT_EQ(probe->frames, 1);
}

// A cancellation that comes while wait flushes after an earlier one is not lost: the group stays
// cancelled, and the next wait flushes again.
TEST_P(WaitProtocolTest, CancellationDuringTheCleanUpFlushIsKept)
{
    FlushHookNode extra("Extra", 0, 0);
    probe->addNode(&extra);
    int cancelsFromFlush = 0;
    extra.onFlush = [&] {
        if (cancelsFromFlush++ == 0)
            probe->cancelProcess();
    };
    probe->cancelProcess();
    EXPECT_TRUE(probe->wait(60.0, 0.001));
    EXPECT_TRUE(loopsAreCancelled(*probe));
    EXPECT_EQ(probe->controllerStatus(), Controller::eCancelled);

    probe->processAsync();
    EXPECT_TRUE(probe->wait(60.0, 0.001));
    EXPECT_EQ(probe->frames, 0);
    EXPECT_FALSE(loopsAreCancelled(*probe));
    EXPECT_EQ(cancelsFromFlush, 2);
    probe->removeNode(&extra);
}

// Cancelling from another thread at any moment never makes wait throw, and every wait that
// returns has cleaned up after the cancellations it saw.
TEST_P(WaitProtocolTest, CancellingFromAnotherThreadNeverMakesWaitThrow)
{
    std::atomic<bool> stop{false};
    std::thread canceller([&] {
        while (!stop)
        {
            probe->cancelProcess();
            std::this_thread::yield();
        }
    });
    int failures = 0;
    step("frames cancelled from another thread");
    for (int round = 0; round < 500; ++round)
    {
        probe->processAsync();
        try
        {
            probe->wait(60.0, 0.0);
        }
        catch (const Oskan::ExceptionBase& failure)
        {
            ++failures;
            ADD_FAILURE() << "round " << round << ": " << failure.what();
        }
    }
    stop = true;
    canceller.join();
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(probe->wait(60.0, 0.0));
    EXPECT_FALSE(loopsAreCancelled(*probe));
    for (std::size_t i = 0; i < chain->size(); ++i)
        EXPECT_FALSE(chain->node(i).isProcessing());
}

// After a cancellation, wait waits for the controller's synchronous run on another thread before
// it flushes: nothing is flushed while that walk still reads the graph, and wait does not throw.
TEST_P(WaitProtocolTest, WaitFlushesOnlyAfterTheSynchronousRunsOnOtherThreads)
{
    holdFrameAtGate();
    std::thread run([this] { probe->process(); });
    while (chain->node(0).processCount() == 0)
        std::this_thread::yield();
    probe->cancelProcess();
    std::atomic<bool> waited{false};
    std::thread waiter([&] {
        EXPECT_NO_THROW(EXPECT_TRUE(probe->wait(60.0, 0.001)));
        waited = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(waited) << "wait did not wait for the run on the other thread";
    EXPECT_EQ(flushes(), 0u);
    gate.open();
    step("wait for a synchronous run after a cancellation");
    run.join();
    waiter.join();
    EXPECT_EQ(flushes(), 1u);
    EXPECT_FALSE(loopsAreCancelled(*probe));
}

// While a walk of the controller runs (a frame, or a synchronous run on another thread),
// flushGraph refuses and flushes nothing.
TEST_P(WaitProtocolTest, FlushGraphRefusesWhileAWalkRuns)
{
    holdFrameAtGate();
    probe->processAsync();
    while (chain->node(0).processCount() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(probe->flushGraph());
    gate.open();
    EXPECT_TRUE(probe->wait(60.0, 0.001));
    EXPECT_EQ(flushes(), 0u);

    probe->flushGraph();
    log.clear();
    Gate second;
    chain->node(0).work = [&](TestNode&) { second.waitOpen(); };
    std::thread run([this] { probe->process(); });
    while (chain->node(0).processCount() < 2)
        std::this_thread::yield();
    EXPECT_FALSE(probe->flushGraph());
    second.open();
    run.join();
    EXPECT_EQ(flushes(), 0u);
    EXPECT_TRUE(probe->flushGraph());
    EXPECT_EQ(flushes(), 1u);
}

// A copy has no frame: it is stopped where the source runs. The target of an assignment waits
// for its own frames first (here one that waits for a scheduler thread, all of which are held, so
// that the assignment runs it itself) and then takes the source's status.
TEST_P(WaitProtocolTest, CopiesMadeWhileAFrameRunsAreStopped)
{
    holdFrameAtGate();
    for (std::size_t frame = 0; frame < GetParam(); ++frame)
        probe->processAsync();
    {
        Controller copy(*probe);
        EXPECT_EQ(copy.controllerStatus(), Controller::eStopped);
        EXPECT_TRUE(copy.wait(1.0, 0.5));
        Controller assigned;
        assigned = *probe;
        EXPECT_EQ(assigned.controllerStatus(), Controller::eStopped);
    }
    Chain other({"Other"});
    Controller running;
    other.addTo(running);
    running.processAsync();
    running = Controller();
    EXPECT_EQ(other.sink().processCount(), 1);
    EXPECT_EQ(running.controllerStatus(), Controller::eStopped);
    gate.open();
    EXPECT_TRUE(running.wait(60.0, 0.001));
    EXPECT_TRUE(probe->wait(60.0, 0.001));
}

// Nothing thrown inside a frame comes out of wait, the completion callback's failure included;
// a failure the walk stored stays.
TEST_P(WaitProtocolTest, FailuresOfTheCompletionCallbackAreStored)
{
    const auto throwing = [](void*) -> bool { throw std::runtime_error("callback"); };
    probe->registerProcessingCompletedCallback(throwing, nullptr);
    probe->processAsync();
    EXPECT_NO_THROW(EXPECT_TRUE(probe->wait(60.0, 0.001)));
    ASSERT_TRUE(probe->getException());
    const auto* foreign = dynamic_cast<const Oskan::CPURuntimeException*>(probe->getException().get());
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(foreign->condition(), Oskan::CPURuntimeException::eForeignException);
    EXPECT_EQ(probe->controllerStatus(), Controller::eStopped);

    probe->setSinkNode(nullptr);
    probe->processAsync();
    EXPECT_NO_THROW(EXPECT_TRUE(probe->wait(60.0, 0.001)));
    ASSERT_TRUE(probe->getException());
    EXPECT_STREQ(probe->getException()->what(), "pSink");
}

// wait called from a frame of its own controller would wait for itself: it throws, and the frame
// stores that failure.
TEST_P(WaitProtocolTest, WaitInsideItsOwnFrameThrowsAndIsStored)
{
    chain->sink().work = [this](TestNode&) { probe->wait(0.0, 0.0); };
    probe->processAsync();
    step("wait inside its own frame");
    EXPECT_TRUE(probe->wait(60.0, 0.001));
    ASSERT_TRUE(probe->getException());
    EXPECT_STREQ(probe->getException()->what(), "wait inside a frame of its own controller");
}

// While frames of another controller hold every scheduler thread, a waiter of this controller
// runs this controller's queued frames itself: the destructor runs its frame on its own thread,
// and wait after a cancellation takes the frame (which then does not run) and returns.
TEST_P(WaitProtocolTest, WaitersRunTheirOwnQueuedFramesWhileOtherControllersHoldEveryThread)
{
    step("the holder's frames take every scheduler thread");
    SchedulerHolder holder(GetParam());

    Chain queuedChain({"Queued"});
    std::thread::id ranOn;
    queuedChain.node(0).work = [&](TestNode&) { ranOn = std::this_thread::get_id(); };
    {
        Controller queued;
        queuedChain.addTo(queued);
        queued.processAsync();
        step("destroying a controller whose frame waits for a scheduler thread");
    }
    EXPECT_EQ(queuedChain.node(0).processCount(), 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    probe->processAsync();
    probe->cancelProcess();
    step("wait after a cancellation while the frame waits for a scheduler thread");
    EXPECT_TRUE(probe->wait(60.0, 0.001));
    EXPECT_EQ(probe->frames, 0);
    EXPECT_FALSE(loopsAreCancelled(*probe));
    EXPECT_EQ(holder.framesBegun(), static_cast<int>(GetParam())) << "the holder's frames were let go too early";

    holder.release();
    step("the holder's frames end");
    EXPECT_TRUE(holder.wait());
}

// The completion callback runs inside the frame's walk, which is no walk elsewhere: flushGraph
// called from it flushes, so that the next frame processes the graph again.
TEST_P(WaitProtocolTest, FlushGraphFromTheCompletionCallbackFlushes)
{
    struct Flushes
    {
        Controller* controller;
        int done = 0;
        int refused = 0;
        static bool flush(void* data)
        {
            auto* flushes = static_cast<Flushes*>(data);
            ++(flushes->controller->flushGraph() ? flushes->done : flushes->refused);
            return true;
        }
    } calls{probe.get()};
    probe->registerProcessingCompletedCallback(&Flushes::flush, &calls);
    for (int run = 1; run <= 2; ++run)
    {
        probe->processAsync();
        step("a frame whose completion callback flushes");
        EXPECT_TRUE(probe->wait(60.0, 0.001));
        EXPECT_EQ(calls.done, run);
        EXPECT_EQ(calls.refused, 0);
        EXPECT_EQ(flushes(), std::size_t(run));
        EXPECT_EQ(chain->sink().processCount(), run);
    }
    EXPECT_FALSE(probe->getException());
}

// wait inside the controller's own synchronous run is not inside one of its frames: it polls,
// and returns false once the intervals exceed the timeout, since the run it is in goes on.
TEST_P(WaitProtocolTest, WaitInsideItsOwnSynchronousRunPollsInsteadOfThrowing)
{
    probe->realSleep = false;
    int waited = -1;
    chain->sink().work = [&](TestNode&) { waited = probe->wait(0.0, 0.001) ? 1 : 0; };
    EXPECT_NO_THROW(probe->process());
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(probe->sleeps, 1);
    EXPECT_EQ(chain->sink().processCount(), 1);
    EXPECT_EQ(probe->controllerStatus(), Controller::eStopped);
}

// cancelProcess on one thread against resetIfCancelled on this one, round after round (every
// other round starting cancelled already): no reset throws, and once both calls of a round have
// returned, one more reset leaves the controller clean, so that the next run's loop covers every
// index.
TEST_P(WaitProtocolTest, ResetsRacingCancellationsNeverThrowAndLeaveTheNextLoopWhole)
{
    constexpr std::size_t kIndexes = 16;
    SliceNode node(Node::BlockedRange(1, kIndexes), 1);
    node.work = [](TestNode& self) { self.controller()->processSlices(&self); };
    // resetIfCancelled is offered to derived controllers.
    struct ResettingController : Controller
    {
        using Controller::resetIfCancelled;
    } controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);
    constexpr int kRounds = 3000;
    std::atomic<int> started{0};
    std::atomic<int> cancelled{0};
    std::thread canceller([&] {
        for (int round = 1; round <= kRounds; ++round)
        {
            while (started.load() < round)
                std::this_thread::yield();
            controller.cancelProcess();
            cancelled = round;
        }
    });
    int thrown = 0;
    int partialLoops = 0;
    const auto reset = [&](int round) {
        try
        {
            controller.resetIfCancelled();
        }
        catch (const Oskan::ExceptionBase& failure)
        {
            if (thrown++ == 0)
                ADD_FAILURE() << "round " << round << ": " << failure.what();
        }
    };
    step("resets racing cancellations");
    for (int round = 1; round <= kRounds; ++round)
    {
        if (round % 2 == 0)
            controller.cancelProcess();
        started = round;
        reset(round);
        while (cancelled.load() < round)
            std::this_thread::yield();
        reset(round);
        node.clearPieces();
        controller.process();
        if (!node.coversExactly(kIndexes) && partialLoops++ == 0)
            ADD_FAILURE() << "round " << round << ": the loop after the reset skipped indexes";
        controller.flushGraph();
    }
    canceller.join();
    EXPECT_EQ(thrown, 0);
    EXPECT_EQ(partialLoops, 0);
    EXPECT_FALSE(controller.getException());
}

INSTANTIATE_TEST_SUITE_P(Counts, WaitProtocolTest, everyThreadCount(), threadCountName);

} // namespace
