#include "private/AssertionDeath.h"

#include <oskan/data_flow/private/ActivityCounter.h>

#include <gtest/gtest.h>

#include <atomic>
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
