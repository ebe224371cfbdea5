// The bound on the library's threads at once (docs/scheduler.md, "Threads at once"): every loop,
// nested loops included, runs on at most c threads, and each arena in use adds at most c.
#include "scheduler/ThreadCountTest.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace OskanTest;
using Range = Node::BlockedRange;

namespace {

class ThreadBoundTest : public ThreadCountTest
{};

// Counts the threads inside any slice at once: a thread counts once, however deeply its slices
// nest.
class SliceThreads
{
public:
    void enter()
    {
        if (depth()++ == 0)
        {
            const int now = ++inside_;
            int seen = most_.load();
            while (now > seen && !most_.compare_exchange_weak(seen, now))
            {}
        }
    }
    void leave()
    {
        if (--depth() == 0)
            --inside_;
    }
    int most() const { return most_.load(); }

private:
    static int& depth()
    {
        thread_local int t_depth = 0;
        return t_depth;
    }
    std::atomic<int> inside_{0};
    std::atomic<int> most_{0};
};

// Keeps a slice busy long enough for other threads to join the loop, without sleeping.
void busyFor(std::chrono::microseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
    {}
}

// A node whose every slice starts a loop of its own over `inner`, on a controller of its own.
class NestingNode : public TestNode
{
public:
    NestingNode(SliceThreads& threads, std::size_t outer) : TestNode("Nesting", 0, 0), threads_(threads), outer_(outer)
    {
        work = [](TestNode& self) { Controller::processingController(&self)->processSlices(&self); };
        inner_.addNode(&leaves_);
    }
    BlockedRange rangeToProcess() const override { return BlockedRange(1, outer_); }
    void processSlice(std::size_t begin, std::size_t end) override
    {
        for (std::size_t i = begin; i < end; ++i)
        {
            threads_.enter();
            inner_.processSlices(&leaves_);
            threads_.leave();
        }
    }

private:
    class Leaves : public TestNode
    {
    public:
        explicit Leaves(SliceThreads& threads) : TestNode("Leaves", 0, 0), threads_(threads) {}
        BlockedRange rangeToProcess() const override { return BlockedRange(1, 16); }
        void processSlice(std::size_t begin, std::size_t end) override
        {
            for (std::size_t i = begin; i < end; ++i)
            {
                threads_.enter();
                busyFor(std::chrono::microseconds(50));
                threads_.leave();
            }
        }

    private:
        SliceThreads& threads_;
    };

    SliceThreads& threads_;
    std::size_t outer_;
    Leaves leaves_{threads_};
    Controller inner_;
};

// One host thread, loops nested in loops: never more than c threads in slices at once.
TEST_P(ThreadBoundTest, NestedLoopsShareTheirOuterLoopsThreads)
{
    SliceThreads threads;
    NestingNode node(threads, 32);
    Controller controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);
    step("a run whose slices start loops");
    for (int run = 0; run < 3; ++run)
    {
        controller.process();
        ASSERT_TRUE(controller.flushGraph());
    }
    EXPECT_LE(threads.most(), int(GetParam()));
    EXPECT_GE(threads.most(), 1);
}

// Two host threads in process() and a frame at once: three arenas in use, at most c threads each.
TEST_P(ThreadBoundTest, EachArenaInUseAddsAtMostItsThreads)
{
    SliceThreads threads;
    std::vector<std::unique_ptr<NestingNode>> nodes;
    std::vector<std::unique_ptr<Controller>> controllers;
    for (int i = 0; i < 3; ++i)
    {
        nodes.push_back(std::make_unique<NestingNode>(threads, 16));
        controllers.push_back(std::make_unique<Controller>());
        controllers.back()->addNode(nodes.back().get());
        controllers.back()->setSinkNode(nodes.back().get());
    }
    step("two synchronous runs and a frame at once");
    controllers[0]->processAsync();
    std::thread first([&] { controllers[1]->process(); });
    std::thread second([&] { controllers[2]->process(); });
    first.join();
    second.join();
    ASSERT_TRUE(controllers[0]->wait(60.0, 0.001));
    EXPECT_LE(threads.most(), 3 * int(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Counts, ThreadBoundTest, testing::Values(std::size_t(2), std::size_t(8)), threadCountName);

} // namespace
