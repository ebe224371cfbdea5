#include <oskan/data_flow/nodes/NodeMutex.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Oskan::DataFlow::NodeMutex;

// The holder takes the lock three times; another thread asks for it meanwhile. It must get the
// lock only after the holder's third unlock: it reads the holder's remaining depth, which the
// holder lowers just before each unlock.
TEST(NodeMutex, AnotherThreadWaitsForTheHoldersLastUnlock)
{
    constexpr int kDepth = 3;
    NodeMutex mutex;
    std::atomic<int> holderDepth{0};
    std::atomic<bool> asking{false};
    int depthSeenByWaiter = -1;

    for (int i = 0; i < kDepth; ++i)
    {
        mutex.lock();
        holderDepth.store(i + 1);
    }
    std::thread waiter([&] {
        asking.store(true);
        mutex.lock();
        depthSeenByWaiter = holderDepth.load();
        mutex.unlock();
    });
    while (!asking.load())
        std::this_thread::yield();
    for (int i = kDepth; i > 0; --i)
    {
        // Gives the waiter the chance to take a lock released too early.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        holderDepth.store(i - 1);
        mutex.unlock();
    }
    waiter.join();
    EXPECT_EQ(depthSeenByWaiter, 0);

    // Free again: this thread takes it at once, also after another thread held it.
    mutex.lock();
    mutex.unlock();
}

// Threads walk in step over more locks than there are wait slots, each lock guarding a counter,
// taking each lock twice (re-entry under contention). Every increment must count, no two
// threads may be inside one lock at once, and no waiter may be left asleep (the test would hang).
TEST(NodeMutex, ContendedThreadsCountUnderTheLockWithoutLosingAnIncrement)
{
    constexpr std::size_t kLocks = 129;
    constexpr int kRounds = 100;
    constexpr int kThreads = 4;
    struct Guarded
    {
        NodeMutex mutex;
        int count = 0;
        int inside = 0;
        int mostInside = 0;
    };
    std::array<Guarded, kLocks> guarded;
    std::atomic<int> ready{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&guarded, &ready] {
            // All threads start together, so that they meet on the locks.
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round)
            {
                for (Guarded& entry : guarded)
                {
                    entry.mutex.lock();
                    entry.mutex.lock();
                    const int inside = ++entry.inside;
                    if (inside > entry.mostInside)
                        entry.mostInside = inside;
                    ++entry.count;
                    // Lets the other threads arrive while the lock is held.
                    std::this_thread::yield();
                    --entry.inside;
                    entry.mutex.unlock();
                    entry.mutex.unlock();
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (std::size_t i = 0; i < kLocks; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(guarded[i].count, kThreads * kRounds);
        EXPECT_EQ(guarded[i].mostInside, 1);
    }
}

// ---- A lock contended while the process exits ------------------------------------------------

NodeMutex* gExitLock = nullptr;
std::thread* gExitWaiter = nullptr;

void releaseTheExitLock()
{
    gExitLock->unlock();
    gExitWaiter->join();
}

// The main thread holds a lock and exits while another thread sleeps waiting for it; a handler
// registered before the lock was first contended, and so run after everything destroyed at exit
// that was made later, releases it. Were the wait slots destroyed at exit, destroying the waiter's
// condition variable would wait for the waiter, which waits for the handler: the process would
// hang until the alarm ends it.
[[noreturn]] void exitWhileALockIsContended()
{
    alarm(20);
    gExitLock = new NodeMutex;
    std::atexit(releaseTheExitLock);
    gExitLock->lock();
    static std::atomic<bool> asking{false};
    gExitWaiter = new std::thread([] {
        asking.store(true);
        gExitLock->lock();
        gExitLock->unlock();
    });
    while (!asking.load())
        std::this_thread::yield();
    // Gives the waiter time to fall asleep on its wait slot.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::exit(0);
}

TEST(NodeMutexDeathTest, AWaitSlotStillWorksWhileTheProcessExits)
{
    // A fresh process, in which the wait slots are first used by this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileALockIsContended(), ::testing::ExitedWithCode(0), "");
}

// Only the holder releases a node lock.
TEST(NodeMutexDeathTest, OnlyTheHolderReleasesTheLock)
{
#if defined(OSKAN_ASSERTIONS)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            NodeMutex mutex;
            mutex.lock();
            std::thread([&] { mutex.unlock(); }).join();
        },
        "Oskan assertion failed: a node lock is released only by the thread that holds it");
    EXPECT_DEATH(
        {
            NodeMutex mutex;
            mutex.unlock();
        },
        "Oskan assertion failed: a node lock is released only by the thread that holds it");
#else
    GTEST_SKIP() << "assertions are compiled out in this build";
#endif
}

} // namespace
