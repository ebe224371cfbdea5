/*
 * Counts with an atomic, so that reading and raising need no lock, while lowering and blocking
 * meet under the mutex. A waiter first polls and yields, then sleeps on the condition variable.
 */
#include <oskan/data_flow/internal/ActivityCounter.h>

#include <thread>

namespace Oskan {
namespace DataFlow {
namespace internal {

namespace {

constexpr int kSpinRounds = 64;

} // namespace

ActivityCounter::ActivityCounter() noexcept : m_count(0), m_waiters(0) {}

void ActivityCounter::raise() noexcept
{
    m_count.fetch_add(1, std::memory_order_seq_cst);
}

void ActivityCounter::lower()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count.fetch_sub(1, std::memory_order_seq_cst);
    // A waiter registers under this same mutex, so one that is about to sleep is not missed.
    if (m_waiters > 0)
        m_lowered.notify_all();
}

std::int32_t ActivityCounter::value() const noexcept
{
    return m_count.load(std::memory_order_seq_cst);
}

void ActivityCounter::waitUntilAtMost(std::int32_t limit)
{
    for (int round = 0; round < kSpinRounds; ++round)
    {
        if (value() <= limit)
        {
            // The thread that lowered the count may still be inside its critical section.
            std::lock_guard<std::mutex> lock(m_mutex);
            return;
        }
        std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_waiters;
    // The condition is checked again under the mutex, so a count lowered since the last poll ends
    // the wait at once.
    m_lowered.wait(lock, [&] { return value() <= limit; });
    --m_waiters;
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
