#include <oskan/data_flow/private/ActivityCounter.h>

#include <oskan/core/Assert.h>

#include <thread>

namespace Oskan {
namespace DataFlow {
namespace internal {

namespace {

constexpr int kSpinRounds = 64;

} // namespace

ActivityCounter::ActivityCounter() noexcept : m_count(0), m_lowering(0), m_waiters(0) {}

void ActivityCounter::raise() noexcept
{
    m_count.fetch_add(1, std::memory_order_seq_cst);
}

// The count is lowered before the waiters are read, and a waiter announces itself (under the
// mutex) before it reads the count, all sequentially consistent: either this sees the waiter and
// wakes it under the mutex, or the waiter sees the lowered count.
void ActivityCounter::lower() noexcept
{
    m_lowering.fetch_add(1, std::memory_order_seq_cst);
    const std::int32_t before = m_count.fetch_sub(1, std::memory_order_seq_cst);
    OSKAN_ASSERT(before > 0, "an activity count never falls below 0");
    if (m_waiters.load(std::memory_order_seq_cst) > 0)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lowered.notify_all();
    }
    m_lowering.fetch_sub(1, std::memory_order_seq_cst);
}

void ActivityCounter::waitUntilAtMost(std::int32_t limit)
{
    for (int round = 0; round < kSpinRounds && value() > limit; ++round)
        std::this_thread::yield();
    if (value() > limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_waiters.fetch_add(1, std::memory_order_seq_cst);
        m_lowered.wait(lock, [&] { return value() <= limit; });
        m_waiters.fetch_sub(1, std::memory_order_seq_cst);
    }
    waitForLowerers();
}

// A lowering thread announces itself before it lowers the count, so one that lowered the count
// this waiter saw is still counted here until it no longer touches the counter.
void ActivityCounter::waitForLowerers() const noexcept
{
    while (m_lowering.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
