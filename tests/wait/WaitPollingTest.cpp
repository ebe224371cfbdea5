#include "async/AsyncChainTest.h"
#include "scheduler/ThreadCountTest.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// How wait polls: its timeout and interval, the sleeps between its polls, the frames it waits
// for, and the destructor's own wait, at every thread count.

using namespace OskanTest;

namespace {

class WaitPollingTest : public AsyncChainTest<ThreadCountTest>
{};

} // namespace

TEST_P(WaitPollingTest, WaitPollsUntilTheSumOfIntervalsExceedsTheTimeout)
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

TEST_P(WaitPollingTest, WaitPollsUntilTheRunEnds)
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
TEST_P(WaitPollingTest, WaitWithoutAPositiveIntervalPollsThroughSleepUntilTheRunEnds)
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
        EXPECT_FALSE(loopsAreCancelled(*controller));
        EXPECT_EQ(flushes(), test.cancel ? 4u : 0u);
        EXPECT_EQ(processed(log), (std::vector<std::string>{"A", "B", "C"}));
        controller->onSleep = nullptr;
        controller->flushGraph();
    }
}

TEST_P(WaitPollingTest, TwoFramesRunTogetherAndOneWaitWaitsForBoth)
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
    controller->stop();
    EXPECT_TRUE(finish());
    EXPECT_TRUE(sawBoth);
    EXPECT_EQ(completion.calls, 2);
}

TEST_P(WaitPollingTest, DestroyingAControllerWaitsForItsFrame)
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

INSTANTIATE_TEST_SUITE_P(Counts, WaitPollingTest, everyThreadCount(), threadCountName);
