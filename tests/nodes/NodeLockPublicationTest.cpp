#include <oskan/data_flow/nodes/NodeMutex.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Oskan::DataFlow::NodeMutex;

// What one thread wrote under a node's lock is seen by the next thread that takes it, without
// any contention: two threads take turns through a relaxed flag, which orders nothing, so under
// ThreadSanitizer an unlock without release order shows as a race on the guarded counter.
TEST(NodeLockPublication, WritesUnderTheLockAreSeenByTheNextHolder)
{
    constexpr int kTurns = 1000;
    NodeMutex mutex;
    std::atomic<int> turn{0};
    int counter = 0;
    int mismatches = 0;
    auto takeTurns = [&](int self) {
        for (int i = self; i < 2 * kTurns; i += 2)
        {
            while (turn.load(std::memory_order_relaxed) != i)
                std::this_thread::yield();
            mutex.lock();
            mismatches += counter == i ? 0 : 1;
            ++counter;
            mutex.unlock();
            turn.store(i + 1, std::memory_order_relaxed);
        }
    };
    std::thread other(takeTurns, 1);
    takeTurns(0);
    other.join();
    EXPECT_EQ(counter, 2 * kTurns);
    EXPECT_EQ(mismatches, 0);
}

} // namespace
