/*
 * Checks when a controller calls its frame-dropped callback and what becomes of an exception that
 * the callback throws. Both tests queue frames with processAsync() while a SchedulerThreads object
 * is in scope and cancel them before it goes. They then wait() for the frames to end before they
 * read the drop count or the stored exception.
 */
#include "kit/HeldGraph.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/controllers/Controller.h>

#include <oskan/core/CPURuntimeException.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

using namespace OskanKitTest;
using Oskan::DataFlow::Controller;

using FrameDroppedCallbackTest = OskanTest::LibraryTest;

struct DropCount
{
    static bool count(void* data)
    {
        ++static_cast<DropCount*>(data)->drops;
        return true;
    }
    static bool fail(void*) { throw std::runtime_error("drop noticed"); }
    std::atomic<int> drops{0};
};

TEST_F(FrameDroppedCallbackTest, OnlyAFrameDroppedUnstartedCallsIt)
{
    Controller controller;
    StageGraph graph(controller);
    DropCount count;
    ASSERT_TRUE(controller.registerFrameDroppedCallback(&DropCount::count, &count));
    controller.processAsync();
    ASSERT_TRUE(controller.wait(60.0, 0.001));
    EXPECT_EQ(count.drops, 0) << "a frame that ran is not dropped";
    EXPECT_EQ(graph.sink.runs.load(), 1);

    {
        SchedulerThreads busy;
        controller.processAsync();
        controller.processAsync();
        EXPECT_FALSE(controller.registerFrameDroppedCallback(nullptr, nullptr)) << "refused while frames are attached";
        // Neither queued frame has started, so the cancel drops both: the count goes from 0 to 2
        // while the sink stays at the one run of the first frame.
        controller.cancelProcess();
    }
    ASSERT_TRUE(controller.wait(60.0, 0.001));
    EXPECT_EQ(count.drops, 2);
    EXPECT_EQ(graph.sink.runs.load(), 1);
    EXPECT_FALSE(controller.getException());
}

TEST_F(FrameDroppedCallbackTest, WhatItThrowsIsStored)
{
    Controller controller;
    StageGraph graph(controller);
    ASSERT_TRUE(controller.registerFrameDroppedCallback(&DropCount::fail, nullptr));
    {
        SchedulerThreads busy;
        controller.processAsync();
        controller.cancelProcess();
    }
    ASSERT_TRUE(controller.wait(60.0, 0.001));
    ASSERT_TRUE(controller.getException());
    // The runtime_error is not a library exception, so it is stored wrapped, with its message kept
    // inside the stored text.
    EXPECT_NE(dynamic_cast<const Oskan::CPURuntimeException*>(controller.getException().get()), nullptr);
    EXPECT_NE(std::string(controller.getException()->what()).find("drop noticed"), std::string::npos);
}

} // namespace
