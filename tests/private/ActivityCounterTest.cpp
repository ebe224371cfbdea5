#include "private/AssertionDeath.h"
#include "support/StepWatchdog.h"

#include <oskan/data_flow/private/ActivityCounter.h>

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

using Oskan::DataFlow::internal::ActivityCounter;

namespace {

TEST(ActivityCounter, CountsAndReturnsAtOnceWhenTheCountIsLowEnough)
{
    ActivityCounter counter;
    counter.raise();
    counter.raise();
    EXPECT_EQ(counter.value(), 2);
    counter.waitUntilAtMost(2);
    counter.lower();
    counter.waitUntilAtMost(1);
    EXPECT_EQ(counter.value(), 1);
}

// A waiter that goes to sleep just as the last activity ends must still wake: many rounds, each
// with the lowering thread racing the waiter into its sleep.
TEST(ActivityCounter, NoWakeUpIsLostWhenTheCountFallsAsTheWaiterSleeps)
{
    constexpr int kRounds = 2000;
    for (int round = 0; round < kRounds; ++round)
    {
        ActivityCounter counter;
        counter.raise();
        std::thread lowerer([&] {
            for (int spin = 0; spin < round % 64; ++spin)
                std::this_thread::yield();
            counter.lower();
        });
        counter.waitUntilAtMost(0);
        EXPECT_EQ(counter.value(), 0);
        lowerer.join();
    }
}

// The waiter may destroy the counter as soon as its wait returns, while the lowering thread may
// still be inside lower(): the wait covers that (AddressSanitizer reports a use after free if not).
TEST(ActivityCounter, AWaiterMayDestroyTheCounterAsSoonAsItsWaitReturns)
{
    constexpr int kRounds = 2000;
    for (int round = 0; round < kRounds; ++round)
    {
        auto counter = std::make_unique<ActivityCounter>();
        counter->raise();
        ActivityCounter* shared = counter.get();
        std::thread lowerer([shared] { shared->lower(); });
        counter->waitUntilAtMost(0);
        counter.reset();
        lowerer.join();
    }
}

// The same race, aimed: one lowering thread for all rounds, which lowers after about as many
// yields as the waiter spins for before it goes to sleep, plus a varying number of spins, so that
// many rounds lower just as the waiter announces itself. A lost wake-up hangs the waiter; the
// watchdog turns that into a failure.
TEST(ActivityCounter, NoWakeUpIsLostWhenTheLastLoweringMeetsTheWaiterGoingToSleep)
{
    constexpr int kRounds = 40000;
    OskanTest::StepWatchdog watchdog(std::chrono::seconds(120));
    watchdog.beginStep("rounds of a lowering aimed at the waiter going to sleep");
    ActivityCounter counter;
    std::atomic<int> go{0};
    std::thread lowerer([&] {
        std::uint32_t seed = 12345;
        for (int round = 1; round <= kRounds; ++round)
        {
            seed = seed * 1103515245u + 12345u;
            const int yields = 56 + static_cast<int>((seed >> 8) % 17);
            const int spins = static_cast<int>((seed >> 16) % 2048);
            while (go.load() < round)
            {}
            for (int i = 0; i < yields; ++i)
                std::this_thread::yield();
            for (volatile int i = 0; i < spins; ++i)
            {}
            counter.lower();
        }
    });
    for (int round = 1; round <= kRounds; ++round)
    {
        counter.raise();
        go = round;
        counter.waitUntilAtMost(0);
        EXPECT_EQ(counter.value(), 0);
    }
    lowerer.join();
}

// Keeps the calling thread, and the threads it starts, on one CPU while it lives: a thread woken
// there tends to run at once, before its waker has finished.
class OnOneCpu
{
public:
    OnOneCpu()
    {
        saved_ = sched_getaffinity(0, sizeof before_, &before_) == 0;
        if (!saved_)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        {
            if (CPU_ISSET(cpu, &before_))
            {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OnOneCpu()
    {
        if (saved_)
            sched_setaffinity(0, sizeof before_, &before_);
    }
    OnOneCpu(const OnOneCpu&) = delete;
    OnOneCpu& operator=(const OnOneCpu&) = delete;

private:
    cpu_set_t before_;
    bool saved_ = false;
};

// The same after the waiter went to sleep, with both threads on one CPU: the lowering thread
// wakes the waiter, which may run and destroy the counter before the lowering thread has left
// lower().
TEST(ActivityCounter, AWaiterWokenFromItsSleepMayDestroyTheCounterAtOnce)
{
    const OnOneCpu oneCpu;
    constexpr int kRounds = 2000;
    // Well beyond the yields the waiter spins for before it goes to sleep.
    constexpr int kLowererYields = 256;
    for (int round = 0; round < kRounds; ++round)
    {
        auto counter = std::make_unique<ActivityCounter>();
        counter->raise();
        ActivityCounter* shared = counter.get();
        std::thread lowerer([shared] {
            for (int i = 0; i < kLowererYields; ++i)
                std::this_thread::yield();
            shared->lower();
        });
        counter->waitUntilAtMost(0);
        counter.reset();
        lowerer.join();
    }
}

TEST(ActivityCounterDeathTest, NeverFallsBelowZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_ASSERTION_FAILS(
        {
            ActivityCounter counter;
            counter.lower();
        },
        "an activity count never falls below 0");
}

} // namespace
