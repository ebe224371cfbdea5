#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Oskan {
namespace DataFlow {
namespace internal {

// A count of things in progress (frames, walks) that threads can wait on until it falls to a
// given value. A thread that waited may destroy the counter as soon as the wait returns: lowering
// is done under the mutex, and a waiter takes the mutex once after seeing the count fall, so no
// thread still touches the counter by then.
class ActivityCounter
{
public:
    ActivityCounter() noexcept;
    ActivityCounter(const ActivityCounter&) = delete;
    ActivityCounter& operator=(const ActivityCounter&) = delete;

    void raise() noexcept;
    // Wakes the waiters, if there are any.
    void lower();
    std::int32_t value() const noexcept;
    // Blocks until the count is at most `limit`; spins briefly first, since the end of a frame
    // usually follows closely on the moment a waiter starts waiting for it.
    void waitUntilAtMost(std::int32_t limit);

private:
    std::atomic<std::int32_t> m_count;
    // Threads blocked in waitUntilAtMost; guarded by the mutex.
    std::int32_t m_waiters;
    std::mutex m_mutex;
    std::condition_variable m_lowered;
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
