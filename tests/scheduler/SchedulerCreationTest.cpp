#include "support/LibraryTest.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oskan/core/Allocation.h>

#include <atomic>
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

} // namespace
