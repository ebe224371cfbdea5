/*
 * Drives a frame group by hand, without a controller or scheduler: raise the attached count, then
 * run the claimed frame. The runner gets a FrameLog as its untyped context, and the log points
 * back at the group so that the runner can look up its own thread's frame record. The death tests
 * bind a second runner and run without one.
 */
#include "private/AssertionDeath.h"
#include "private/PrivateFixtures.h"

#include <oskan/data_flow/private/ThreadWalks.h>

#include <gtest/gtest.h>

using Oskan::DataFlow::internal::FrameGroup;
using Oskan::DataFlow::internal::ThreadWalks;
using OskanTest::GroupState;

namespace {

struct FrameLog
{
    GroupState* state = nullptr;
    int runs = 0;
    bool markedAsFrame = false;
};

void logFrame(void* context) noexcept
{
    FrameLog& log = *static_cast<FrameLog*>(context);
    ++log.runs;
    // The record lasts only as long as the run, so the lookup has to happen inside the runner.
    log.markedAsFrame = ThreadWalks::find(log.state->frames, ThreadWalks::eFrame) != nullptr;
}

// A frame runs through the group's runner, announced as a frame on its thread, and is detached
// whether it ran or, in a cancelled group, was dropped.
TEST(FrameGroup, RunsAClaimedFrameThroughItsRunnerUnlessCancelled)
{
    GroupState state;
    FrameLog log;
    log.state = &state;
    state.frames.setRunner(&logFrame, &log);

    state.frames.attached().raise();
    state.frames.runClaimedFrame();
    EXPECT_EQ(log.runs, 1);
    EXPECT_TRUE(log.markedAsFrame);
    EXPECT_EQ(state.frames.attached().value(), 0);

    state.cancellation.cancel();
    // The count goes 0, 1, 0 again, although this time the runner is skipped.
    state.frames.attached().raise();
    state.frames.runClaimedFrame();
    EXPECT_EQ(log.runs, 1) << "a frame of a cancelled group never starts";
    EXPECT_EQ(state.frames.attached().value(), 0);
    EXPECT_FALSE(ThreadWalks::any());
}

TEST(FrameGroupDeathTest, IsBoundToOneRunnerOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_ASSERTION_FAILS(
        {
            GroupState state;
            FrameLog log;
            state.frames.setRunner(&logFrame, &log);
            state.frames.setRunner(&logFrame, &log);
        },
        "a frame group is bound to one runner, once");
    EXPECT_ASSERTION_FAILS(
        {
            GroupState state;
            state.frames.attached().raise();
            state.frames.runClaimedFrame();
        },
        "a frame runs only in a group that has a runner");
}

} // namespace
