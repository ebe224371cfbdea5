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

// The count is lowered before the waiters are read, and a waiter announces itself before it
// reads the count (both sequentially consistent): either this sees the waiter, or the waiter
// sees the lowered count. The empty critical section orders the wake-up after the waiter's
// check under the mutex.
void ActivityCounter::lower() noexcept
{
    m_count.fetch_sub(1, std::memory_order_seq_cst);
    if (m_waiters.load(std::memory_order_seq_cst) == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
    }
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
            return;
        std::this_thread::yield();
    }
    m_waiters.fetch_add(1, std::memory_order_seq_cst);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_lowered.wait(lock, [&] { return value() <= limit; });
    }
    m_waiters.fetch_sub(1, std::memory_order_seq_cst);
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
