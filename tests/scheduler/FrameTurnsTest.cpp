#include "scheduler/ThreadCountTest.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The order in which the scheduler's threads take the frames that wait for them.

using namespace OskanTest;

namespace {

class FrameTurnsTest : public ThreadCountTest
{
protected:
    // The names of the controllers whose frames began, in the order they began.
    std::vector<std::string> begun()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return order;
    }
    void logFramesOf(ProbeController& controller, const std::string& name)
    {
        controller.onFrame = [this, name](int) {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(name);
        };
    }

    std::mutex mutex;
    std::vector<std::string> order;
};

// With every scheduler thread held by a third controller, A and B each queue two frames (A, A,
// B, B); once the thread is free it takes them in turn: A, B, A, B. No host thread waits for A
// or B meanwhile, so only the scheduler takes their frames.
TEST_P(FrameTurnsTest, ControllersWithQueuedFramesTakeTurns)
{
    step("the holder's frames take every scheduler thread");
    SchedulerHolder holder(GetParam());

    Chain chainA({"A"});
    Chain chainB({"B"});
    ProbeController a;
    ProbeController b;
    chainA.addTo(a);
    chainB.addTo(b);
    logFramesOf(a, "A");
    logFramesOf(b, "B");
    a.processAsync();
    a.processAsync();
    b.processAsync();
    b.processAsync();
    holder.release();
    step("the scheduler takes the four queued frames");
    while (begun().size() < 4)
        std::this_thread::yield();
    EXPECT_EQ(begun(), (std::vector<std::string>{"A", "B", "A", "B"}));
    EXPECT_TRUE(a.wait(60.0, 0.001));
    EXPECT_TRUE(b.wait(60.0, 0.001));
    EXPECT_TRUE(holder.wait());
    EXPECT_EQ(a.frames.load(), 2);
    EXPECT_EQ(b.frames.load(), 2);
}

// With one thread the frames begin one after another, in the order the thread took them.
INSTANTIATE_TEST_SUITE_P(Counts, FrameTurnsTest, testing::Values(std::size_t(1)), threadCountName);

} // namespace
