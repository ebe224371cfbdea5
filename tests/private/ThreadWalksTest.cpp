/*
 * Checks the per-thread records of walks and frames, which are scoped objects: constructing one
 * registers it on the current thread, and destroying it takes it away. Lookups match both the
 * group and the kind, and a walk record also raises its group's own walk count while it lives.
 */
#include "private/AssertionDeath.h"
#include "private/PrivateFixtures.h"

#include <oskan/data_flow/private/ThreadWalks.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using Oskan::DataFlow::internal::ThreadWalks;
using OskanTest::GroupState;

namespace {

// Records are found by group and by kind: a walk inside a frame of the same group is not the
// frame, and another thread's records are not this thread's.
TEST(ThreadWalks, FindsTheInnermostRecordOfAGroupAndAKind)
{
    GroupState a;
    GroupState b;
    EXPECT_FALSE(ThreadWalks::any());
    {
        const ThreadWalks::Record frame(a.frames, ThreadWalks::eFrame);
        EXPECT_EQ(ThreadWalks::find(a.frames, ThreadWalks::eWalk), nullptr) << "a frame is not a walk";
        const ThreadWalks::Record walk(a.frames, ThreadWalks::eWalk);
        const ThreadWalks::Record other(b.frames, ThreadWalks::eWalk);
        EXPECT_EQ(ThreadWalks::find(a.frames, ThreadWalks::eFrame), &frame);
        EXPECT_EQ(ThreadWalks::find(a.frames, ThreadWalks::eWalk), &walk);
        // Three records are open on this thread, but only one counts: the frame has the wrong kind
        // and the other walk belongs to b.
        EXPECT_EQ(ThreadWalks::walksOf(a.frames), 1);
        EXPECT_EQ(a.frames.walks().value(), 1) << "a walk is counted in its group";
        std::thread([&] {
            EXPECT_FALSE(ThreadWalks::any());
            EXPECT_EQ(ThreadWalks::walksOf(a.frames), 0);
        }).join();
    }
    EXPECT_FALSE(ThreadWalks::any());
    EXPECT_EQ(a.frames.walks().value(), 0);
}

TEST(ThreadWalks, ARecordRemembersWhetherItsGroupWasCancelledAtItsStart)
{
    GroupState state;
    state.cancellation.cancel();
    const ThreadWalks::Record walk(state.frames, ThreadWalks::eWalk);
    // The cancel came before the walk's start and none has followed, so this holds; the next
    // cancel falls after the start and turns the answer to false.
    EXPECT_TRUE(state.cancellation.leftCancelledSince(walk.start()));
    state.cancellation.cancel();
    EXPECT_FALSE(state.cancellation.leftCancelledSince(walk.start()));
}

TEST(ThreadWalksDeathTest, RecordsEndInnermostFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The unique_ptr lets the outer record end while the inner one is still open.
    EXPECT_ASSERTION_FAILS(
        {
            GroupState state;
            auto outer = std::make_unique<ThreadWalks::Record>(state.frames, ThreadWalks::eFrame);
            const ThreadWalks::Record inner(state.frames, ThreadWalks::eFrame);
            outer.reset();
        },
        "a thread's walk and frame records end innermost first");
}

} // namespace
