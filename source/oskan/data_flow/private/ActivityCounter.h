#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Oskan {
namespace DataFlow {
namespace internal {

/// A count of things in progress (frames, walks) that threads can wait on until it falls to a
/// given value. Raising costs one atomic operation and lowering three, unless somebody waits. A
/// thread that waited may destroy the counter as soon as the wait returns: a waiter that saw the
/// count fall also waits until no thread is still inside lower().
class ActivityCounter
{
public:
    /// A count of 0.
    ActivityCounter() noexcept;
    ActivityCounter(const ActivityCounter&) = delete;
    ActivityCounter& operator=(const ActivityCounter&) = delete;

    /// Adds 1.
    void raise() noexcept;
    /// Subtracts 1 and wakes the waiters, if there are any.
    void lower() noexcept;
    /// The count.
    std::int32_t value() const noexcept { return m_count.load(std::memory_order_seq_cst); }
    /// Blocks until the count is at most `limit`; spins briefly first, since the end of a frame
    /// usually follows closely on the moment a waiter starts waiting for it.
    void waitUntilAtMost(std::int32_t limit);

private:
    void waitForLowerers() const noexcept;

    std::atomic<std::int32_t> m_count;
    // Threads inside lower(), which may still touch the counter.
    std::atomic<std::int32_t> m_lowering;
    // Threads blocked in waitUntilAtMost; changed under the mutex.
    std::atomic<std::int32_t> m_waiters;
    std::mutex m_mutex;
    std::condition_variable m_lowered;
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
