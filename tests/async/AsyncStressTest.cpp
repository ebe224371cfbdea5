#include "async/AsyncTestSupport.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <atomic>
#include <memory>

using namespace OskanTest;

namespace {

class AsyncStressTest : public LibraryTest
{
protected:
    static constexpr int kRounds = 1000;

    static bool finish(Controller& controller) { return controller.wait(60.0, 0.0005); }

    static void expectClean(Controller& controller)
    {
        EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
        EXPECT_FALSE(loopsAreCancelled(controller));
        EXPECT_FALSE(controller.getException());
    }
};

// Counts, per node, the times two threads were inside its processing at once.
struct OverlapProbe
{
    void watch(TestNode& node)
    {
        node.work = [this](TestNode&) {
            // `fetch_add` returns the earlier value, so anything but 0 means another thread was
            // already inside.
            if (inside.fetch_add(1) != 0)
                ++overlaps;
            // Giving up the processor here lengthens the stay inside and makes an overlap likelier
            // to show.
            std::this_thread::yield();
            inside.fetch_sub(1);
        };
    }
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
};

} // namespace

TEST_F(AsyncStressTest, CancellingOneOfTwoControllersLeavesTheOtherRunning)
{
    Chain first({"A", "B", "C"}), second({"X", "Y", "Z"});
    ProbeController one, two;
    Completion doneOne, doneTwo;
    first.addTo(one);
    second.addTo(two);
    one.registerProcessingCompletedCallback(&Completion::record, &doneOne);
    two.registerProcessingCompletedCallback(&Completion::record, &doneTwo);

    for (int round = 0; round < kRounds; ++round)
    {
        one.processAsync();
        two.processAsync();
        if (round % 2 == 0)
            one.cancelProcess();
        ASSERT_TRUE(finish(one)) << "round " << round;
        ASSERT_TRUE(finish(two)) << "round " << round;
        expectClean(one);
        expectClean(two);
    }
    // The sinks have no outputs: every frame that ran processed its sink once.
    EXPECT_EQ(doneTwo.calls, kRounds);
    EXPECT_EQ(second.sink().processCount(), kRounds);
    EXPECT_EQ(doneOne.calls, one.frames.load());
    // Only the 500 even rounds are cancelled; the 500 odd ones must each call back. A cancelled
    // round counts only if its frame got to run.
    EXPECT_GE(doneOne.calls, kRounds / 2);
    EXPECT_LE(first.sink().processCount(), doneOne.calls);
}

TEST_F(AsyncStressTest, TwoFramesSharingNodesNeverProcessOneNodeAtOnce)
{
    Chain chain({"A", "B", "C"});
    // The nodes' work refers to these probes, so they are declared before the controller and
    // outlive its frames.
    OverlapProbe probes[3];
    for (std::size_t i = 0; i < chain.size(); ++i)
        probes[i].watch(chain.node(i));
    ProbeController controller;
    Completion done;
    chain.addTo(controller);
    controller.registerProcessingCompletedCallback(&Completion::record, &done);

    for (int round = 0; round < kRounds; ++round)
    {
        controller.processAsync();
        controller.processAsync();
        if (round % 3 == 0)
            controller.cancelProcess();
        ASSERT_TRUE(finish(controller)) << "round " << round;
        expectClean(controller);
        ASSERT_TRUE(controller.flushGraph());
    }
    for (const OverlapProbe& probe : probes)
        EXPECT_EQ(probe.overlaps, 0);
    EXPECT_EQ(done.calls, controller.frames.load());
    // Rounds 0, 3, ..., 999 are cancelled, which is 1000 / 3 + 1 = 334. The other 666 must
    // complete both frames, giving at least 1332 calls.
    EXPECT_GE(done.calls, 2 * (kRounds - kRounds / 3 - 1));
    // A node found idle by both walks is processed by each in turn, never more.
    EXPECT_LE(chain.node(0).processCount(), done.calls);
}
