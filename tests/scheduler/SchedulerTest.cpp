/*
 * Replaces the scheduler again and again and checks how many threads each new one gets. The tests
 * go through freshScheduler, which stores a setting and terminates the current scheduler; the next
 * controller, or the next loop of one built earlier, then creates a scheduler of min(setting, cap)
 * threads, or of 1 for a setting of 0. Sliced nodes show the same limit from the outside, by the
 * most threads seen in slices at once. The setting and the cap outlive a test, so the fixture puts
 * them back.
 */
#include "async/AsyncTestSupport.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oskan/core/Allocation.h>

#include <chrono>
#include <thread>

// The scheduler is process-wide: these tests replace it, so they live in a program of their own.

using namespace OskanTest;
using Oskan::DataFlow::internal::ControllerImpl;
using Range = Node::BlockedRange;

namespace {

class SchedulerTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        savedSetting_ = Controller::getNumberOfThreads();
        savedCap_ = Controller::getMaximumThreads();
    }
    void TearDown() override
    {
        // Leave a scheduler in place, as the fixture found one.
        Controller::setMaximumThreads(savedCap_);
        Controller::setNumberOfThreads(savedSetting_);
        // This creates a scheduler only if the test left none; an existing one keeps its thread
        // count. A test therefore cannot rely on the count it inherits and starts with
        // freshScheduler.
        ControllerImpl::initializeScheduler(savedSetting_);
        LibraryTest::TearDown();
    }

    // The next controller creates a scheduler for this setting.
    static void freshScheduler(std::size_t setting)
    {
        EXPECT_TRUE(Controller::setNumberOfThreads(setting));
        // Without this step the old scheduler would stay, and the new setting would show only in
        // the controllers' getters.
        ControllerImpl::terminateScheduler();
        EXPECT_EQ(ControllerImpl::schedulerThreadCount(), 0u);
    }

private:
    std::size_t savedSetting_ = 0;
    std::size_t savedCap_ = 2;
};

} // namespace

TEST_F(SchedulerTest, FirstControllerCreatesASchedulerOfAtMostTwoThreads)
{
    struct Case
    {
        std::size_t setting;
        std::size_t threads;
    };
    // Settings 3 and 8 are cut to the cap of 2, and 0 is raised to 1.
    for (const Case test : {Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{8, 2}, Case{0, 1}})
    {
        SCOPED_TRACE(testing::Message() << "setting " << test.setting);
        freshScheduler(test.setting);
        Controller controller;
        EXPECT_EQ(ControllerImpl::schedulerThreadCount(), test.threads);
        // Both getters report the setting uncut: for 8 they return 8 while the scheduler has 2
        // threads.
        EXPECT_EQ(Controller::getNumberOfThreads(), test.setting);
        EXPECT_EQ(controller.threadsAvailable(), test.setting);

        SliceNode node(Range(1, 100));
        node.holdPerPiece = std::chrono::microseconds(200);
        controller.addNode(&node);
        controller.processSlices(&node);
        EXPECT_TRUE(node.coversExactly(100));
        EXPECT_LE(node.meter->most(), static_cast<int>(test.threads));
        // With a single thread the calling thread has to do the whole loop itself, so each piece
        // must carry its id.
        if (test.threads == 1)
        {
            for (const SliceNode::Piece& piece : node.pieces())
                EXPECT_EQ(piece.thread, std::this_thread::get_id());
        }
    }
}

// The cap: 2 until a host raises it; the scheduler created next takes min(setting, cap), an
// existing one keeps its count, and a cap of 0 is refused.
TEST_F(SchedulerTest, ARaisedCapGivesTheNextSchedulerTheSettingsThreads)
{
    ASSERT_EQ(Controller::getMaximumThreads(), 2u);
    EXPECT_FALSE(Controller::setMaximumThreads(0));
    EXPECT_EQ(Controller::getMaximumThreads(), 2u) << "a refused cap changes nothing";

    freshScheduler(8);
    {
        // The scheduler gets min(8, 2) = 2 threads here, before the cap is raised. Both
        // controllers are gone before the cases below terminate it.
        Controller existing;
        ASSERT_EQ(ControllerImpl::schedulerThreadCount(), 2u);
        EXPECT_TRUE(Controller::setMaximumThreads(8));
        Controller later;
        EXPECT_EQ(ControllerImpl::schedulerThreadCount(), 2u) << "an existing scheduler keeps its count";
    }
    struct Case
    {
        std::size_t cap;
        std::size_t setting;
        std::size_t threads;
    };
    // The setting decides for cap 8 and setting 4, the cap for cap 4 and setting 8; setting 0
    // still gives one thread.
    for (const Case test : {Case{8, 8, 8}, Case{8, 4, 4}, Case{4, 8, 4}, Case{8, 0, 1}, Case{1, 8, 1}})
    {
        SCOPED_TRACE(testing::Message() << "cap " << test.cap << ", setting " << test.setting);
        ASSERT_TRUE(Controller::setMaximumThreads(test.cap));
        freshScheduler(test.setting);
        Controller controller;
        EXPECT_EQ(ControllerImpl::schedulerThreadCount(), test.threads);
        EXPECT_EQ(controller.threadsAvailable(), test.setting) << "the setting, not the scheduler";
        SliceNode node(Range(1, 200));
        node.holdPerPiece = std::chrono::microseconds(200);
        controller.addNode(&node);
        controller.processSlices(&node);
        EXPECT_TRUE(node.coversExactly(200));
        EXPECT_LE(node.meter->most(), static_cast<int>(test.threads));
    }
    EXPECT_TRUE(Controller::setMaximumThreads(2));
    // The cap counts when a scheduler is created, so it has to be lowered before the next
    // controller: min(8, 2) = 2.
    freshScheduler(8);
    Controller controller;
    EXPECT_EQ(ControllerImpl::schedulerThreadCount(), 2u) << "the default cap again";
}

TEST_F(SchedulerTest, LaterSettingsLeaveAnExistingSchedulerUnchanged)
{
    freshScheduler(8);
    Controller first;
    EXPECT_TRUE(Controller::setNumberOfThreads(1));
    // The call reports success although it finds a scheduler and changes nothing.
    EXPECT_TRUE(ControllerImpl::initializeScheduler(1));
    Controller second;
    EXPECT_EQ(ControllerImpl::schedulerThreadCount(), 2u);
    EXPECT_EQ(Controller::getNumberOfThreads(), 1u);
    EXPECT_EQ(second.threadsAvailable(), 1u);
}

TEST_F(SchedulerTest, SchedulerOutlivesControllersUntilTerminatedAndIsCreatedAgain)
{
    freshScheduler(8);
    {
        Controller one, two;
    }
    EXPECT_EQ(ControllerImpl::schedulerThreadCount(), 2u);

    // The baseline is taken with the scheduler alive and both controllers gone, so the drop of one
    // below is the scheduler's own allocation. A second terminate finds nothing to release and the
    // count stays at live - 1.
    const std::size_t live = Oskan::Core::liveAllocations();
    ControllerImpl::terminateScheduler();
    EXPECT_EQ(ControllerImpl::schedulerThreadCount(), 0u);
    EXPECT_EQ(Oskan::Core::liveAllocations(), live - 1);
    ControllerImpl::terminateScheduler();
    EXPECT_EQ(Oskan::Core::liveAllocations(), live - 1);

    Controller::setNumberOfThreads(1);
    {
        Controller again;
        EXPECT_EQ(ControllerImpl::schedulerThreadCount(), 1u);
    }
    // The controller is gone again, so the recreated scheduler alone brings the count back to the
    // baseline.
    EXPECT_EQ(Oskan::Core::liveAllocations(), live);
}

TEST_F(SchedulerTest, ControllerUsedAfterTerminateCreatesTheSchedulerAgain)
{
    freshScheduler(8);
    Controller controller;
    SliceNode node(Range(1, 50));
    controller.addNode(&node);
    // The controller outlives the scheduler it created, so the loop below has to make the next one
    // itself.
    ControllerImpl::terminateScheduler();
    Controller::setNumberOfThreads(1);

    controller.processSlices(&node);
    EXPECT_TRUE(node.coversExactly(50));
    // Re-created with the setting of this time, not the one the controller was built with.
    EXPECT_EQ(ControllerImpl::schedulerThreadCount(), 1u);
}

// A host thread's own loop arena is made again for a new scheduler: no loop keeps the thread
// count of a terminated one.
TEST_F(SchedulerTest, LoopsTakeTheThreadCountOfTheSchedulerRecreatedAfterTerminate)
{
    freshScheduler(2);
    SliceNode before(Range(1, 200));
    before.holdPerPiece = std::chrono::microseconds(200);
    {
        Controller controller;
        // This loop runs on the test's own thread under two scheduler threads, so that the thread
        // has an arena that could go stale; without it the second half would not test a change of
        // count.
        controller.processSlices(&before);
    }
    EXPECT_TRUE(before.coversExactly(200));

    freshScheduler(1);
    SliceNode node(Range(1, 200));
    node.holdPerPiece = std::chrono::microseconds(200);
    Controller controller;
    EXPECT_EQ(ControllerImpl::schedulerThreadCount(), 1u);
    controller.processSlices(&node);
    EXPECT_TRUE(node.coversExactly(200));
    // Exactly 1 is expected: an arena kept from the first scheduler could let two threads into
    // slices at once.
    EXPECT_EQ(node.ownMeter.most(), 1);
}
