#include "controllers/ControllerTestGraph.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oskan/core/Allocation.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace OskanTest;
using Oskan::DataFlow::Controller;
using Oskan::DataFlow::internal::ControllerImpl;

namespace {

class SchedulerCreationTest : public LibraryTest
{
protected:
    void TearDown() override
    {
        // Leave a scheduler in place, as the fixture found one.
        ControllerImpl::initializeScheduler(Controller::getNumberOfThreads());
        LibraryTest::TearDown();
    }
};

// Controllers constructed on several threads at once, while there is no scheduler, create one
// scheduler between them: terminating it afterwards releases everything that was made.
TEST_F(SchedulerCreationTest, ControllersConstructedAtOnceCreateOneScheduler)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round)
    {
        ControllerImpl::terminateScheduler();
        const std::size_t live = Oskan::Core::liveAllocations();
        std::atomic<int> ready{0};
        std::vector<std::unique_ptr<Controller>> controllers(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                ++ready;
                while (ready.load() < kThreads)
                {}
                controllers[t] = std::make_unique<Controller>();
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(ControllerImpl::schedulerThreadCount(), 2u);
        controllers.clear();
        ControllerImpl::terminateScheduler();
        ASSERT_EQ(Oskan::Core::liveAllocations(), live) << "round " << round << ": a second scheduler was made";
    }
}

// terminateScheduler waits for the frames that are queued or running, so that their loops find
// the scheduler still there and none is left behind; whoever creates it again afterwards, also a
// controller built before, uses the setting of that time.
TEST_F(SchedulerCreationTest, TerminateWaitsForFramesAndTheNextSchedulerTakesTheSettingOfItsTime)
{
    const std::size_t saved = Controller::getNumberOfThreads();
    Controller::setNumberOfThreads(2);
    ControllerImpl::terminateScheduler();
    {
        Controller controller;
        SliceNode node(Node::BlockedRange(1, 8));
        controller.addNode(&node);
        controller.setSinkNode(&node);
        Gate release;
        std::atomic<int> entered{0};
        node.work = [&](TestNode& self) {
            ++entered;
            release.waitOpen();
            Controller::processingController(&self)->processSlices(&self);
        };
        controller.processAsync();
        while (entered.load() == 0)
            std::this_thread::yield();
        Controller::setNumberOfThreads(1);
        std::atomic<bool> terminated{false};
        std::thread terminator([&] {
            ControllerImpl::terminateScheduler();
            terminated = true;
        });
        // Time for a faulty terminateScheduler to clear the scheduler under the frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(terminated.load());
        release.open();
        terminator.join();
        EXPECT_EQ(ControllerImpl::schedulerThreadCount(), 0u) << "a frame's loop made a scheduler again";
        EXPECT_TRUE(controller.wait(60.0, 0.001));
        EXPECT_TRUE(node.coversExactly(8));

        node.clearPieces();
        controller.processAsync();
        EXPECT_TRUE(controller.wait(60.0, 0.001));
        EXPECT_EQ(ControllerImpl::schedulerThreadCount(), 1u);
        EXPECT_TRUE(node.coversExactly(8));
    }
    Controller::setNumberOfThreads(saved);
}

} // namespace
