#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Oskan {
namespace DataFlow {
namespace internal {

/// Lets one thread at a time clean up after a controller's cancellation. A thread that comes
/// while another cleans up does not clean up again: it waits until that clean-up has ended and
/// takes its outcome.
class CleanUpTurn
{
public:
    /// Nobody cleaning up.
    CleanUpTurn() noexcept;
    CleanUpTurn(const CleanUpTurn&) = delete;
    CleanUpTurn& operator=(const CleanUpTurn&) = delete;

    /// Runs `cleanUp()`, which answers whether it succeeded, unless another thread is running
    /// one: then waits for that one to end and answers what it answered (false when it threw).
    /// What `cleanUp` throws passes on to its own caller only.
    template <class CleanUp>
    bool take(CleanUp cleanUp)
    {
        bool succeeded = false;
        if (!begin(succeeded))
            return succeeded;
        try
        {
            succeeded = cleanUp();
        }
        catch (...)
        {
            end(false);
            throw;
        }
        end(succeeded);
        return succeeded;
    }

    /// The threads waiting for another one's clean-up to end.
    int waiting() const noexcept { return m_waiting.load(std::memory_order_acquire); }

private:
    // True when the calling thread's turn began; false after waiting for another thread's
    // clean-up, whose outcome is then in `outcome`.
    bool begin(bool& outcome);
    void end(bool succeeded) noexcept;

    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_running;
    // Clean-ups ended so far, and the outcome of the last one.
    std::uint64_t m_ended_count;
    bool m_last_succeeded;
    std::atomic<int> m_waiting;
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
