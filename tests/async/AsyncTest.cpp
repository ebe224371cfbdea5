#include "async/AsyncTestSupport.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/InternalException.h>

#include <chrono>
#include <functional>
#include <memory>
#include <oskan/data_flow/private/ControllerProbe.h>
#include <thread>

using Oskan::DataFlow::internal::ControllerProbe;

using namespace OskanTest;
using Oskan::DataFlow::internal::ControllerImpl;

namespace {

// A chain A -> B -> C on a probe controller, with a completion record; A can be held at a gate.
class AsyncTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        chain = std::make_unique<Chain>(std::vector<std::string>{"A", "B", "C"}, &log);
        controller = std::make_unique<ProbeController>();
        chain->addTo(*controller);
        controller->registerProcessingCompletedCallback(&Completion::record, &completion);
    }
    void TearDown() override
    {
        gate.open();
        controller.reset();
        chain.reset();
        LibraryTest::TearDown();
    }

    // Holds the first node, and so the frame, until the gate opens.
    void holdFrameAtGate()
    {
        chain->node(0).work = [this](TestNode&) { gate.waitOpen(); };
    }
    bool finish() { return controller->wait(60.0, 0.001); }
    std::size_t flushes() const { return log.count("out0.flush") + log.count("in0.flush"); }

    CallLog log;
    Gate gate;
    Completion completion;
    std::unique_ptr<Chain> chain;
    std::unique_ptr<ProbeController> controller;
};

} // namespace

TEST_F(AsyncTest, StartReturnsAtOnceRunningWithAnEmptyStore)
{
    controller->setSinkNode(nullptr);
    controller->processAsync();
    ASSERT_TRUE(finish());
    ASSERT_TRUE(controller->getException());

    controller->setSinkNode(&chain->sink());
    holdFrameAtGate();
    controller->processAsync();
    EXPECT_EQ(controller->controllerStatus(), Controller::eRunning);
    EXPECT_FALSE(controller->getException());
    gate.open();
    EXPECT_TRUE(finish());
    EXPECT_EQ(controller->controllerStatus(), Controller::eStopped);
}

TEST_F(AsyncTest, SuccessfulFrameCallsBackOnceOnItsThread)
{
    std::atomic<std::thread::id> sinkThread{};
    chain->sink().work = [&](TestNode&) { sinkThread = std::this_thread::get_id(); };
    controller->processAsync();
    EXPECT_TRUE(finish());
    EXPECT_EQ(completion.calls, 1);
    EXPECT_EQ(completion.thread.load(), sinkThread.load());
    EXPECT_EQ(processed(log), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(controller->controllerStatus(), Controller::eStopped);
    EXPECT_FALSE(controller->getException());
    EXPECT_EQ(ControllerProbe::referenceCount(*controller), 1);

    // A null callback removes it.
    EXPECT_TRUE(controller->registerProcessingCompletedCallback(nullptr, &completion));
    controller->processAsync();
    EXPECT_TRUE(finish());
    EXPECT_EQ(controller->frames, 2);
    EXPECT_EQ(completion.calls, 1);
}

TEST_F(AsyncTest, FailuresInsideAFrameAreStoredNeverThrown)
{
    struct Case
    {
        const char* name;
        std::function<void(Chain&, Controller&)> arrange;
        std::function<void(const Oskan::ExceptionBase&)> check;
    };
    const auto internalText = [](const char* text) {
        return [text](const Oskan::ExceptionBase& stored) {
            const auto* internal = dynamic_cast<const Oskan::InternalException*>(&stored);
            ASSERT_NE(internal, nullptr);
            EXPECT_STREQ(internal->text(), text);
        };
    };
    TestNode loop("Loop", 1, 2);
    const Case cases[] = {
        {"no sink", [](Chain&, Controller& c) { c.setSinkNode(nullptr); }, internalText("pSink")},
        {"library exception",
         [](Chain& chain, Controller&) {
             chain.node(1).work = [](TestNode&) { throw Oskan::InternalException("file", 3, "B failed"); };
         },
         internalText("B failed")},
        {"foreign exception",
         [](Chain& chain, Controller&) { chain.node(1).work = [](TestNode&) { throw HookFailure("B failed"); }; },
         [](const Oskan::ExceptionBase& stored) {
             const auto* runtime = dynamic_cast<const Oskan::CPURuntimeException*>(&stored);
             ASSERT_NE(runtime, nullptr);
             EXPECT_EQ(runtime->condition(), 6);
         }},
        {"cycle of links",
         [&](Chain&, Controller& c) {
             Oskan::DataFlow::Connect(loop.in(0), loop.out(1));
             c.setSinkNode(&loop);
         },
         internalText("Cycle of links: the node is its own producer")},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Chain graph({"A", "B", "C"});
        ProbeController probe;
        Completion done;
        graph.addTo(probe);
        probe.registerProcessingCompletedCallback(&Completion::record, &done);
        test.arrange(graph, probe);

        EXPECT_NO_THROW(probe.processAsync());
        EXPECT_TRUE(probe.wait(60.0, 0.001));
        EXPECT_EQ(done.calls, 1);
        EXPECT_EQ(probe.controllerStatus(), Controller::eStopped);
        ASSERT_TRUE(probe.getException());
        test.check(*probe.getException());
    }
}

TEST_F(AsyncTest, WaitPollsUntilTheSumOfIntervalsExceedsTheTimeout)
{
    struct Case
    {
        double timeout;
        double interval;
        int sleeps;
    };
    const Case cases[] = {{1.0, 0.5, 3}, {0.0, 0.5, 1}, {-1.0, 0.5, 0}, {-1.0, 0.0, 0}, {2.0, 1.0, 3}, {0.25, 0.1, 3}};
    controller->realSleep = false;
    holdFrameAtGate();
    controller->processAsync();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "wait(" << test.timeout << ", " << test.interval << ")");
        controller->sleeps = 0;
        EXPECT_FALSE(controller->wait(test.timeout, test.interval));
        EXPECT_EQ(controller->sleeps, test.sleeps);
        EXPECT_EQ(controller->controllerStatus(), Controller::eRunning);
    }
    // A later wait picks the run up.
    controller->realSleep = true;
    gate.open();
    EXPECT_TRUE(finish());
    EXPECT_EQ(completion.calls, 1);
}

TEST_F(AsyncTest, WaitPollsUntilTheRunEnds)
{
    controller->realSleep = false;
    controller->onSleep = [this](int count) {
        if (count == 3)
            gate.open();
        std::this_thread::yield();
    };
    holdFrameAtGate();
    controller->processAsync();
    EXPECT_TRUE(controller->wait(60.0, 0.001));
    EXPECT_GE(controller->sleeps, 3);
    EXPECT_EQ(completion.calls, 1);
}

// With an interval of 0 or less (and a timeout of 0 or more) the summed intervals never exceed
// the timeout: wait keeps polling, calling sleep every round, until the run ends. The frame
// holds at the gate until the third sleep or later, where it is let go (cancelled first in one case);
// the nodes ready by then are still processed.
TEST_F(AsyncTest, WaitWithoutAPositiveIntervalPollsThroughSleepUntilTheRunEnds)
{
    struct Case
    {
        double timeout;
        double interval;
        bool cancel;
    };
    const Case cases[] = {{0.0, 0.0, false}, {5.0, 0.0, true}, {0.0, -0.5, false}};
    controller->realSleep = false;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "wait(" << test.timeout << ", " << test.interval << ")"
                                        << (test.cancel ? " after a cancellation" : ""));
        Gate atGate;
        Gate release;
        chain->node(0).work = [&](TestNode&) {
            atGate.open();
            release.waitOpen();
        };
        controller->onSleep = [&](int count) {
            if (count < 3 || !atGate.isOpen() || release.isOpen())
                return;
            if (test.cancel)
                controller->cancelProcess();
            release.open();
        };
        log.clear();
        controller->sleeps = 0;
        const int callsBefore = completion.calls;
        controller->processAsync();
        EXPECT_TRUE(controller->wait(test.timeout, test.interval));
        EXPECT_GE(controller->sleeps, 3);
        EXPECT_EQ(completion.calls, callsBefore + 1);
        EXPECT_EQ(controller->controllerStatus(), Controller::eStopped);
        EXPECT_FALSE(ControllerProbe::isCancelled(*controller));
        EXPECT_EQ(flushes(), test.cancel ? 4u : 0u);
        EXPECT_EQ(processed(log), (std::vector<std::string>{"A", "B", "C"}));
        controller->onSleep = nullptr;
        controller->flushGraph();
    }
}

TEST_F(AsyncTest, WaitOnAnIdleControllerNeitherSleepsNorFlushes)
{
    EXPECT_TRUE(controller->wait(1.0, 0.5));
    EXPECT_EQ(controller->sleeps, 0);
    EXPECT_EQ(flushes(), 0u);

    // Cancelled while idle, wait cleans up: flushes and resets the group.
    controller->cancelProcess();
    EXPECT_TRUE(controller->wait(1.0, 0.5));
    EXPECT_EQ(controller->sleeps, 0);
    EXPECT_EQ(flushes(), 4u);
    EXPECT_FALSE(ControllerProbe::isCancelled(*controller));
    EXPECT_EQ(controller->controllerStatus(), Controller::eStopped);
}

TEST_F(AsyncTest, CancelDuringAFrameThenWaitFlushesAndResets)
{
    holdFrameAtGate();
    controller->processAsync();
    controller->cancelProcess();
    EXPECT_EQ(controller->controllerStatus(), Controller::eCancelled);
    gate.open();
    EXPECT_TRUE(finish());
    EXPECT_EQ(flushes(), 4u);
    EXPECT_FALSE(ControllerProbe::isCancelled(*controller));
    EXPECT_EQ(controller->controllerStatus(), Controller::eStopped);
    for (std::size_t i = 0; i < chain->size(); ++i)
        EXPECT_FALSE(chain->node(i).isProcessing());

    log.clear();
    controller->processAsync();
    EXPECT_TRUE(finish());
    EXPECT_EQ(processed(log), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(AsyncTest, FrameStartedWhileCancelledNeverRuns)
{
    controller->cancelProcess();
    controller->processAsync();
    EXPECT_EQ(controller->controllerStatus(), Controller::eRunning);
    EXPECT_TRUE(finish());
    EXPECT_EQ(controller->frames, 0);
    EXPECT_EQ(completion.calls, 0);
    EXPECT_TRUE(processed(log).empty());
    EXPECT_EQ(flushes(), 4u);
    EXPECT_EQ(controller->controllerStatus(), Controller::eStopped);
    EXPECT_FALSE(ControllerProbe::isCancelled(*controller));
    EXPECT_EQ(ControllerProbe::referenceCount(*controller), 1);

    controller->processAsync();
    EXPECT_TRUE(finish());
    EXPECT_EQ(completion.calls, 1);
}

TEST_F(AsyncTest, ResetIfCancelledFlushesOnlyACancelledGraph)
{
    struct OpenController : ProbeController
    {
        using Controller::resetIfCancelled;
    } open;
    chain->addTo(open);
    open.resetIfCancelled();
    EXPECT_EQ(flushes(), 0u);
    open.cancelProcess();
    open.resetIfCancelled();
    EXPECT_EQ(flushes(), 4u);
    EXPECT_FALSE(ControllerProbe::isCancelled(open));
    EXPECT_EQ(open.controllerStatus(), Controller::eStopped);
}

TEST_F(AsyncTest, RefusedFlushAfterCancellationThrowsAndKeepsTheGroupCancelled)
{
    struct StubbornController : ProbeController
    {
        void stop() override {}
        using Controller::resetIfCancelled;
    };
    const std::vector<std::pair<const char*, std::function<void(StubbornController&)>>> cleanups = {
        {"wait", [](StubbornController& c) { c.wait(1.0, 0.5); }},
        {"resetIfCancelled", [](StubbornController& c) { c.resetIfCancelled(); }},
    };
    for (const auto& [name, cleanUp] : cleanups)
    {
        SCOPED_TRACE(name);
        StubbornController stubborn;
        chain->addTo(stubborn);
        stubborn.cancelProcess();
        try
        {
            cleanUp(stubborn);
            ADD_FAILURE() << "no exception";
        }
        catch (const Oskan::InternalException& exception)
        {
            EXPECT_STREQ(exception.text(), "bGraphFlushed");
        }
        EXPECT_TRUE(ControllerProbe::isCancelled(stubborn));
        EXPECT_EQ(flushes(), 0u);
        stubborn.getImpl()->resetIfCancelled();
    }
}

TEST_F(AsyncTest, TwoFramesRunTogetherAndOneWaitWaitsForBoth)
{
    // The first frame to reach the sink holds it until the second frame has started, which
    // needs a second thread: the one that waits.
    Gate bothStarted;
    std::atomic<bool> sawBoth{false};
    controller->onFrame = [&](int count) {
        if (count == 2)
            bothStarted.open();
    };
    chain->sink().work = [&](TestNode&) { sawBoth = bothStarted.waitOpen(); };
    controller->processAsync();
    controller->processAsync();
    EXPECT_EQ(ControllerProbe::referenceCount(*controller), 3);
    controller->stop();
    EXPECT_TRUE(finish());
    EXPECT_TRUE(sawBoth);
    EXPECT_EQ(completion.calls, 2);
    EXPECT_EQ(ControllerProbe::referenceCount(*controller), 1);
}

TEST_F(AsyncTest, FrameRunsOnASchedulerThreadWithoutAWaitEvenForALongChain)
{
    ASSERT_EQ(ControllerImpl::schedulerThreadCount(), 2u);
    Chain longChain(100000, "Link");
    ProbeController probe;
    longChain.addTo(probe);
    probe.registerProcessingCompletedCallback(&Completion::record, &completion);
    probe.processAsync();
    ASSERT_TRUE(completion.done.waitOpen());
    EXPECT_NE(completion.thread.load(), std::this_thread::get_id());
    EXPECT_TRUE(probe.wait(60.0, 0.001));
    EXPECT_FALSE(probe.getException());
    EXPECT_EQ(longChain.node(0).processCount(), 1);
    EXPECT_EQ(longChain.sink().processCount(), 1);
}

TEST_F(AsyncTest, DestroyingAControllerWaitsForItsFrame)
{
    // A plain controller: a derived one would lose its own part before the base waits.
    auto plain = std::make_unique<Controller>();
    chain->addTo(*plain);
    plain->registerProcessingCompletedCallback(&Completion::record, &completion);
    holdFrameAtGate();
    plain->processAsync();
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.open();
    });
    plain.reset();
    EXPECT_EQ(completion.calls, 1);
    EXPECT_EQ(chain->sink().processCount(), 1);
    opener.join();
}

TEST_F(AsyncTest, SleepLastsAtLeastTheRequestedTime)
{
    const auto start = std::chrono::steady_clock::now();
    controller->Controller::sleep(0.05);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}
