#include "async/AsyncTestSupport.h"
#include "support/LibraryTest.h"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

// Run by its own test entry under a one-CPU affinity mask, set before the program starts (the
// library reads the machine's thread count when it is loaded); elsewhere it is skipped.

using namespace OskanTest;

namespace {

int allowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

class OneCpuTest : public LibraryTest
{};

// On one CPU the scheduler still has a thread of its own for frames: a frame that can only go on
// once its host has polled (slept) ends while the host polls, on another thread.
TEST_F(OneCpuTest, FrameRunsWhileItsHostPolls)
{
    if (allowedCpus() != 1)
        GTEST_SKIP() << "needs a one-CPU affinity mask (see tests/scheduler/run-on-one-cpu.sh)";
    Chain chain({"Held"});
    ProbeController controller;
    chain.addTo(controller);
    std::atomic<bool> polled{false};
    controller.onSleep = [&polled](int) { polled = true; };
    std::atomic<bool> wentOnAfterPoll{false};
    std::atomic<std::thread::id> frameThread{};
    chain.node(0).work = [&](TestNode&) {
        frameThread = std::this_thread::get_id();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!polled.load() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        wentOnAfterPoll = polled.load();
    };

    controller.processAsync();
    EXPECT_TRUE(controller.wait(30.0, 0.001));
    EXPECT_EQ(chain.node(0).processCount(), 1);
    EXPECT_TRUE(wentOnAfterPoll.load());
    EXPECT_NE(frameThread.load(), std::this_thread::get_id());
    EXPECT_GE(controller.sleeps.load(), 1);
}

} // namespace
