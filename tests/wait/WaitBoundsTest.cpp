#include "wait/ProbedChainTest.h"

#include <oskan/core/InternalException.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <string>
#include <thread>

// wait with values that bound nothing, wait for a walk on another thread after a cancellation,
// and a cancellation that lands as its frame begins. (Two threads waiting on one clean-up:
// tests/private/SharedCleanUpTest.cpp.)

using namespace OskanTest;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class WaitBoundsTest : public ProbedChainTest
{};

// A node of controller A cancels controller C, which shares it, and waits for C while C's
// synchronous run on another thread waits for that node's lock: the wait keeps its timeout
// instead of waiting for C's walk, and a later wait cleans up.
TEST_P(WaitBoundsTest, WaitForAWalkElsewhereKeepsItsTimeout)
{
    TestNode shared("Shared", 0, 0);
    Controller a;
    a.addNode(&shared);
    a.setSinkNode(&shared);
    ProbeController c;
    c.realSleep = false;
    c.addNode(&shared);
    c.setSinkNode(&shared);
    Gate cRuns;
    std::atomic<int> entries{0};
    bool waited = true;
    int sleeps = 0;
    shared.work = [&](TestNode&) {
        if (entries++ > 0)
            return;
        cRuns.waitOpen();
        // Time for C's walk to reach the lock this walk holds.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.cancelProcess();
        waited = c.wait(1.0, 0.1);
        sleeps = c.sleeps.load();
    };
    step("a node waits for the controller whose walk waits for it");
    std::thread runA([&] { a.process(); });
    while (entries.load() == 0)
        std::this_thread::yield();
    std::thread runC([&] { c.process(); });
    while (c.controllerStatus() != Controller::eRunning)
        std::this_thread::yield();
    cRuns.open();
    runA.join();
    runC.join();
    EXPECT_FALSE(waited);
    EXPECT_GE(sleeps, 10);
    EXPECT_TRUE(loopsAreCancelled(c));
    EXPECT_TRUE(c.wait(60.0, 0.001));
    EXPECT_FALSE(loopsAreCancelled(c));
    EXPECT_EQ(c.controllerStatus(), Controller::eStopped);
}

// An interval that is not a finite number, or a NaN timeout, bounds nothing: the polling answers
// false at once, without sleeping, as a negative timeout does.
TEST_P(WaitBoundsTest, ValuesThatBoundNothingAnswerFalseWithoutSleeping)
{
    struct Bound
    {
        const char* name;
        double timeout;
        double interval;
    };
    const Bound bounds[] = {
        {"infinite interval", 1.0, kInfinity},
        {"negative infinite interval", 1.0, -kInfinity},
        {"NaN interval", 1.0, kNaN},
        {"NaN timeout", kNaN, 0.01},
    };
    probe->realSleep = false;
    // A wait that polls on and on lets the frame go, so that it ends.
    probe->onSleep = [this](int count) {
        if (count > 100)
            gate.open();
    };
    holdFrameAtGate();
    probe->processAsync();
    for (const Bound& bound : bounds)
    {
        probe->sleeps = 0;
        step(bound.name);
        EXPECT_FALSE(probe->wait(bound.timeout, bound.interval)) << bound.name;
        EXPECT_EQ(probe->sleeps.load(), 0) << bound.name;
    }
    gate.open();
    probe->realSleep = true;
    EXPECT_TRUE(probe->wait(60.0, 0.001));

    // Not running on entry, or cancelled: no polling at all.
    probe->sleeps = 0;
    EXPECT_TRUE(probe->wait(kNaN, kInfinity));
    probe->cancelProcess();
    EXPECT_TRUE(probe->wait(kNaN, kInfinity));
    EXPECT_FALSE(loopsAreCancelled(*probe));
    EXPECT_EQ(probe->sleeps.load(), 0);
}

// A cancellation that lands after a thread took the frame, before the frame marks the controller
// running, is kept: the frame's walk follows no input.
TEST_P(WaitBoundsTest, ACancellationAsTheFrameBeginsIsKept)
{
    probe->onFrame = [this](int) { probe->cancelProcess(); };
    probe->processAsync();
    step("a frame cancelled as it begins");
    EXPECT_TRUE(probe->wait(60.0, 0.001));
    EXPECT_EQ(probe->frames.load(), 1);
    EXPECT_EQ(chain->node(0).processCount(), 0);
    EXPECT_EQ(chain->sink().processCount(), 0);
    EXPECT_FALSE(loopsAreCancelled(*probe));

    probe->onFrame = nullptr;
    probe->processAsync();
    EXPECT_TRUE(probe->wait(60.0, 0.001));
    EXPECT_EQ(chain->sink().processCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, WaitBoundsTest, everyThreadCount(), threadCountName);

} // namespace
