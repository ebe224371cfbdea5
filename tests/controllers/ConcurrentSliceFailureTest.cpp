#include "controllers/ControllerTestGraph.h"
#include "support/LibraryTest.h"

#include <oskan/core/Allocation.h>
#include <oskan/core/ParameterException.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

using namespace OskanTest;

namespace {

const char* const kSliceFailure = "slice failure";

// Every slice fails.
class FailingSlices : public TestNode
{
public:
    FailingSlices() : TestNode("FailingSlices", 0, 0) {}

    BlockedRange rangeToProcess() const override { return BlockedRange(1, 64); }
    void processSlice(std::size_t, std::size_t) override
    {
        throw Oskan::ParameterException(__FILE__, __LINE__, kSliceFailure);
    }
};

// A failing slice cancels the controller and then stores its copy. Here the first two
// cancellations of a loop wait for each other (up to a generous limit, so that a loop on one
// thread still ends), so that two slices store their copies at the same moment.
class RendezvousController : public Controller
{
public:
    void cancelProcess() override
    {
        const int arrived = ++cancelled_;
        if (arrived <= 2)
        {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (cancelled_.load() < 2 && std::chrono::steady_clock::now() < limit)
            {}
        }
        Controller::cancelProcess();
    }

    // Starts a new loop; true when the last one had two slices failing at once.
    bool restart() { return cancelled_.exchange(0) >= 2; }

    using Controller::resetIfCancelled;

private:
    std::atomic<int> cancelled_{0};
};

class ConcurrentSliceFailureTest : public LibraryTest
{};

// Slices that fail at the same moment on two threads each store their copy under the
// controller's lock: one of them stays stored, the others are released, none leaks.
TEST_F(ConcurrentSliceFailureTest, SlicesFailingAtOnceLeaveOneStoredException)
{
    FailingSlices node;
    RendezvousController controller;
    controller.addNode(&node);
    Controller::setMinimumGrainSize(1);
    const std::size_t live = Oskan::Core::liveAllocations();
    std::size_t liveWithOneStored = 0;
    int togetherRounds = 0;
    constexpr int kRounds = 20000;
    for (int round = 0; round < kRounds; ++round)
    {
        controller.processSlices(&node);
        togetherRounds += controller.restart() ? 1 : 0;
        const boost::shared_ptr<Oskan::ExceptionBase> exception = controller.getException();
        ASSERT_NE(exception, nullptr);
        EXPECT_STREQ(exception->what(), kSliceFailure);
        EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
        if (round == 0)
            liveWithOneStored = Oskan::Core::liveAllocations();
        ASSERT_EQ(Oskan::Core::liveAllocations(), liveWithOneStored) << "round " << round;
        controller.resetIfCancelled();
    }
    // Two threads failed at once in most rounds (the scheduler has two; on a loaded machine the
    // second one may not join a round's loop before the first one's wait gives up).
    EXPECT_GE(togetherRounds, kRounds / 2);
    controller.saveException(nullptr);
    EXPECT_EQ(Oskan::Core::liveAllocations(), live);
}

} // namespace
