#include "scheduler/ThreadCountTest.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// Situations in which a thread waits while holding a node's lock, or a controller waits for work
// of another: each must finish, with a scheduler of 1 thread and of 2.

using namespace OskanTest;
using Range = Node::BlockedRange;

namespace {

class DeadlockTest : public ThreadCountTest
{};

// A sliced node N in two controllers. While the host's synchronous run of A holds N's lock and
// works on N's slices, two frames of B wait for that lock: one on a scheduler thread, one on a
// second host thread that waits for B's frames. N's loop must still get a thread (the host's
// own), and everything ends; N is processed once.
TEST_P(DeadlockTest, HostLoopUnderANodeLockFinishesWhileFramesWaitForTheLock)
{
    // Its output holds data once it is processed, so that no later walk processes it again.
    SliceNode n(Range(1, 64), 1);
    n.holdPerPiece = std::chrono::microseconds(200);
    Gate holdingLock;
    Gate release;
    n.work = [&](TestNode& self) {
        holdingLock.open();
        release.waitOpen();
        self.controller()->processSlices(&self);
    };
    Controller a, b;
    a.addNode(&n);
    a.setSinkNode(&n);
    b.addNode(&n);
    b.setSinkNode(&n);

    step("host run holding the sliced node's lock");
    std::thread host([&] { a.process(); });
    ASSERT_TRUE(holdingLock.waitOpen());
    b.processAsync();
    b.processAsync();
    std::thread waiter([&] { EXPECT_TRUE(b.wait(60.0, 0.0)); });
    // Gives both frames time to reach N's lock; the test holds either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release.open();
    step("the loop and both frames end");
    host.join();
    waiter.join();
    EXPECT_TRUE(b.wait(60.0, 0.0));
    EXPECT_TRUE(n.coversExactly(64));
    EXPECT_EQ(n.processCount(), 1);
    EXPECT_FALSE(b.getException());
}

// A node of A's frame runs a second controller's frame and waits for it: the waiting thread
// holds the node's lock and may hold the scheduler's only thread.
TEST_P(DeadlockTest, FrameThatWaitsForAnotherControllersFrameFinishes)
{
    Chain inner({"InnerA", "InnerB"});
    Controller b;
    inner.addTo(b);
    TestNode outer("Outer", 0, 0);
    int innerWaits = 0;
    outer.work = [&](TestNode&) {
        for (double interval : {0.0, 0.001})
        {
            b.processAsync();
            innerWaits += b.wait(60.0, interval) ? 1 : 0;
            b.flushGraph();
        }
    };
    Controller a;
    a.addNode(&outer);
    a.setSinkNode(&outer);
    step("outer frame waiting for the inner frames");
    a.processAsync();
    EXPECT_TRUE(a.wait(60.0, 0.0));
    EXPECT_FALSE(a.getException());
    EXPECT_EQ(innerWaits, 2);
    EXPECT_EQ(inner.sink().processCount(), 2);
}

// While another controller's frames are held, calls on an idle controller return at once: none
// of them waits for the other controller's work.
TEST_P(DeadlockTest, IdleControllersNeverWaitForOtherControllersFrames)
{
    Chain busyChain({"Busy"});
    Controller busy;
    busyChain.addTo(busy);
    Gate latch;
    std::atomic<bool> openedByTimeout{false};
    busyChain.node(0).work = [&](TestNode&) { latch.waitOpen(); };
    // As many held frames as the scheduler has threads (two at least), so that the idle
    // controller's frame below finds no free thread and is still running when it is asked.
    for (std::size_t frame = 0; frame < std::max<std::size_t>(2, GetParam()); ++frame)
        busy.processAsync();
    // A second host thread waits for the busy controller meanwhile (it may run a frame itself).
    std::thread busyWaiter([&] { EXPECT_TRUE(busy.wait(60.0, 0.0)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Opens the latch after a long delay if the calls below block, so that they end and fail.
    std::thread opener([&] {
        for (int i = 0; i < 200 && !latch.isOpen(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        openedByTimeout = !latch.isOpen();
        latch.open();
    });

    Chain idleChain({"Idle"});
    ProbeController idle;
    idleChain.addTo(idle);
    EXPECT_TRUE(idle.wait(1.0, 0.5));
    EXPECT_EQ(idle.sleeps, 0);
    {
        Controller unused;
    }
    idle.processAsync();
    EXPECT_EQ(idle.controllerStatus(), Controller::eRunning);
    EXPECT_FALSE(openedByTimeout) << "an idle controller's call waited for another controller's frames";
    latch.open();
    opener.join();
    busyWaiter.join();
    EXPECT_FALSE(openedByTimeout);
    // The idle controller's frame may have had to wait for a scheduler thread.
    EXPECT_TRUE(idle.wait(60.0, 0.001));
    EXPECT_EQ(idleChain.sink().processCount(), 1);
    EXPECT_TRUE(busy.wait(60.0, 0.001));
}

// A loop on a thread that holds no scheduler slot gets the scheduler's thread count at most, also
// after the scheduler was terminated and made again with another count.
TEST_P(DeadlockTest, LoopsNeverHaveMoreThreadsThanTheScheduler)
{
    const int threads = static_cast<int>(GetParam());
    SliceNode node(Range(1, 200));
    node.holdPerPiece = std::chrono::microseconds(200);
    Controller controller;
    controller.addNode(&node);
    controller.processSlices(&node);
    EXPECT_TRUE(node.coversExactly(200));
    EXPECT_LE(node.ownMeter.most(), threads);

    // The same in a frame.
    node.clearPieces();
    node.work = [](TestNode& self) { self.controller()->processSlices(&self); };
    controller.setSinkNode(&node);
    controller.processAsync();
    EXPECT_TRUE(controller.wait(60.0, 0.001));
    EXPECT_TRUE(node.coversExactly(200));
    EXPECT_LE(node.ownMeter.most(), threads);
}

INSTANTIATE_TEST_SUITE_P(Counts, DeadlockTest, everyThreadCount(), threadCountName);

// Two frames at once, each looping over a sliced node of its own controller, on a scheduler of
// two threads: their loops share the scheduler's threads, so never more than two threads are in
// slices at once (a loop of a frame that left the scheduler's threads would bring threads of its
// own).
class TwoFramesTest : public ThreadCountTest
{};

TEST_P(TwoFramesTest, LoopsOfTwoFramesAtOnceShareTheSchedulersThreads)
{
    const int threads = static_cast<int>(GetParam());
    ConcurrencyMeter inSlices;
    std::atomic<int> arrived{0};
    Gate bothArrived;
    std::vector<std::unique_ptr<SliceNode>> nodes;
    std::vector<std::unique_ptr<Controller>> controllers;
    for (int frame = 0; frame < 2; ++frame)
    {
        nodes.push_back(std::make_unique<SliceNode>(Range(1, 200)));
        SliceNode& node = *nodes.back();
        node.meter = &inSlices;
        node.holdPerPiece = std::chrono::microseconds(200);
        node.work = [&](TestNode& self) {
            if (++arrived == 2)
                bothArrived.open();
            bothArrived.waitOpen();
            self.controller()->processSlices(&self);
        };
        controllers.push_back(std::make_unique<Controller>());
        controllers.back()->addNode(&node);
        controllers.back()->setSinkNode(&node);
    }
    step("two frames with sliced nodes at once");
    for (auto& controller : controllers)
        controller->processAsync();
    // Polling from outside any walk leaves both frames to the scheduler's threads.
    for (auto& controller : controllers)
        EXPECT_TRUE(controller->wait(60.0, 0.001));
    EXPECT_TRUE(bothArrived.isOpen());
    for (auto& node : nodes)
        EXPECT_TRUE(node->coversExactly(200));
    EXPECT_LE(inSlices.most(), threads);
}

// One thread cannot run two frames at once.
INSTANTIATE_TEST_SUITE_P(Counts, TwoFramesTest, testing::Values(std::size_t(2)), threadCountName);

} // namespace
