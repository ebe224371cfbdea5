#include "private/AssertionDeath.h"
#include "private/PrivateFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Oskan::DataFlow::internal::CancellationGroup;
using OskanTest::GroupState;

namespace {

TEST(CancellationGroup, IsCancelledFromTheFirstStepAndCancelsTheContextByTheSecond)
{
    GroupState state;
    EXPECT_FALSE(state.cancellation.isCancelled());
    state.cancellation.begin();
    EXPECT_TRUE(state.cancellation.isCancelled());
    EXPECT_FALSE(state.context.is_group_execution_cancelled()) << "the context is cancelled in the second step";
    state.cancellation.end();
    EXPECT_TRUE(state.context.is_group_execution_cancelled());

    state.cancellation.resetIfCancelled();
    EXPECT_FALSE(state.cancellation.isCancelled());
    EXPECT_FALSE(state.context.is_group_execution_cancelled());
}

// Between the steps the group already counts as cancelled; in the second step the context is
// cancelled before the cancellation counts as ended, so that a reset that sees it ended always
// finds the context cancelled (and cancels it again when it must stay so).
TEST(CancellationGroup, CancelsTheContextBeforeTheCancellationCountsAsEnded)
{
    GroupState state;
    std::vector<std::string> seen;
    state.cancellation.onStep([&](CancellationGroup::Step step) {
        const bool contextCancelled = state.context.is_group_execution_cancelled();
        const bool begunStep = step == CancellationGroup::Step::begun;
        seen.push_back(std::string(begunStep ? "begun" : "second step") + ": group " +
                       (state.cancellation.isCancelled() ? "cancelled" : "not cancelled") + ", context " +
                       (contextCancelled ? "cancelled" : "not cancelled"));
    });
    state.cancellation.cancel();
    const std::vector<std::string> expected = {"begun: group cancelled, context not cancelled",
                                               "second step: group cancelled, context cancelled"};
    EXPECT_EQ(seen, expected);
}

// A cancellation that comes while the clean-up flushes keeps the group cancelled, context
// included; a flush refused because of it is tried again; one refused otherwise fails.
TEST(CancellationGroup, ACleanUpNeverLosesACancellationThatCameDuringItsFlush)
{
    GroupState state;
    state.cancellation.cancel();
    EXPECT_TRUE(state.cancellation.cleanUp([&] {
        state.cancellation.cancel();
        return true;
    }));
    EXPECT_TRUE(state.cancellation.isCancelled());
    EXPECT_TRUE(state.context.is_group_execution_cancelled());

    int flushes = 0;
    EXPECT_TRUE(state.cancellation.cleanUp([&] {
        if (++flushes == 1)
        {
            state.cancellation.cancel(); // refused because a cancellation came meanwhile
            return false;
        }
        return true;
    }));
    EXPECT_EQ(flushes, 2);
    EXPECT_FALSE(state.cancellation.isCancelled());

    state.cancellation.cancel();
    EXPECT_FALSE(state.cancellation.cleanUp([] { return false; }));
    EXPECT_TRUE(state.cancellation.isCancelled()) << "a refused clean-up leaves the group cancelled";
}

// A walk that starts in a group left cancelled, with no cancellation since, is told so; one
// cancelled during the walk is the host's own cancellation.
TEST(CancellationGroup, TellsAWalkWhetherItRunsInAGroupLeftCancelled)
{
    GroupState state;
    const CancellationGroup::Snapshot clean = state.cancellation.snapshot();
    state.cancellation.cancel();
    EXPECT_FALSE(state.cancellation.leftCancelledSince(clean)) << "cancelled during the walk";
    const CancellationGroup::Snapshot left = state.cancellation.snapshot();
    EXPECT_TRUE(state.cancellation.leftCancelledSince(left));
    state.cancellation.cancel();
    EXPECT_FALSE(state.cancellation.leftCancelledSince(left)) << "cancelled again during the walk";
}

TEST(CancellationGroupDeathTest, ACancellationEndsOnlyAfterItBegan)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_ASSERTION_FAILS(
        {
            GroupState state;
            state.cancellation.end();
        },
        "a cancellation ends only after it began");
}

} // namespace
