/*
 * One mutex guards the running flag, the count of ended turns and the last outcome, which begin()
 * waits on and end() publishes.
 */
#include <oskan/data_flow/private/CleanUpTurn.h>

namespace Oskan {
namespace DataFlow {
namespace internal {

CleanUpTurn::CleanUpTurn() noexcept : m_running(false), m_ended_count(0), m_last_succeeded(false), m_waiting(0) {}

bool CleanUpTurn::begin(bool& outcome)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_running)
    {
        m_running = true;
        return true;
    }
    // Waiting for the count to move, say from 4 to 5, frees this thread even if another turn sets
    // m_running again before it wakes.
    const std::uint64_t seen = m_ended_count;
    m_waiting.fetch_add(1, std::memory_order_acq_rel);
    m_ended.wait(lock, [&] { return m_ended_count != seen; });
    m_waiting.fetch_sub(1, std::memory_order_acq_rel);
    outcome = m_last_succeeded;
    return false;
}

void CleanUpTurn::end(bool succeeded) noexcept
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    m_last_succeeded = succeeded;
    ++m_ended_count;
    m_ended.notify_all();
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
