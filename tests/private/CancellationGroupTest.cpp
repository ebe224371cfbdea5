#include "private/AssertionDeath.h"
#include "private/PrivateFixtures.h"

#include <gtest/gtest.h>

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
