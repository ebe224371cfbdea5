#include "private/PrivateFixtures.h"

#include <oskan/data_flow/private/FrameQueue.h>

#include <gtest/gtest.h>

#include <vector>

using Oskan::DataFlow::internal::FrameGroup;
using Oskan::DataFlow::internal::FrameQueue;
using OskanTest::GroupState;

namespace {

// Controllers take turns: frames queued A, A, B, B are taken A, B, A, B.
TEST(FrameQueue, TakesTheOldestFrameOfEachControllerInTurn)
{
    GroupState a;
    GroupState b;
    FrameQueue queue;
    for (FrameGroup* group : {&a.frames, &a.frames, &b.frames, &b.frames})
        queue.push(*group);
    std::vector<FrameGroup*> taken;
    while (FrameGroup* group = queue.takeOldest())
        taken.push_back(group);
    EXPECT_EQ(taken, (std::vector<FrameGroup*>{&a.frames, &b.frames, &a.frames, &b.frames}));
}

// A waiter takes its own controller's frames only, and finds none once they are gone.
TEST(FrameQueue, AWaiterTakesOnlyItsOwnGroupsFrames)
{
    GroupState a;
    GroupState b;
    FrameQueue queue;
    queue.push(a.frames);
    queue.push(b.frames);
    queue.push(a.frames);
    EXPECT_TRUE(queue.take(a.frames));
    EXPECT_TRUE(queue.take(a.frames));
    EXPECT_FALSE(queue.take(a.frames));
    EXPECT_EQ(queue.takeOldest(), &b.frames);
    EXPECT_EQ(queue.takeOldest(), nullptr);
    EXPECT_FALSE(queue.take(b.frames));
}

} // namespace
