#pragma once

#include <oneapi/tbb/task_group.h>

#include <atomic>
#include <cstdint>

// The test builds (assertions or failure injection on) let a unit test run code between the steps
// of a cancellation, to check their order.
#if defined(OSKAN_ASSERTIONS) || defined(OSKAN_FAILURE_INJECTION)
#define OSKAN_CANCELLATION_STEP_HOOK
#include <functional>
#endif

namespace Oskan {
namespace DataFlow {
namespace internal {

/// The one owner of a controller's cancellation: a count of cancellations over the controller's
/// isolated task group context, in which its frames and parallel loops run.
///
/// A cancellation has two steps (begin, then end), so that a controller can set its status in
/// between. The counter word holds the cancellations ended in its low bits and those between
/// their two steps in its high bits, so that both are read at once.
///
/// The rule: the group is cancelled exactly when a cancellation began after the last reset, and
/// the context is cancelled whenever the group is (a cancellation cancels the context before it
/// counts as ended; a reset cancels it again when a cancellation began since the flush before it
/// started). A clean-up resets the group only as far as the cancellations that had settled
/// before its flush started, so one that comes during the flush is never lost.
class CancellationGroup
{
public:
    /// What a walk saw of the group when it started.
    struct Snapshot
    {
        bool cancelled;
        std::uint64_t begun;
    };

    /// The points between the steps of a cancellation.
    enum class Step
    {
        /// Begun: the group counts as cancelled, the context is not cancelled yet.
        begun,
        /// In the second step, the context cancelled, the cancellation not counted as ended yet.
        contextCancelled
    };

    /// A group over `context`, not cancelled.
    explicit CancellationGroup(tbb::task_group_context& context) noexcept;
    CancellationGroup(const CancellationGroup&) = delete;
    CancellationGroup& operator=(const CancellationGroup&) = delete;

    /// The first step of a cancellation: from now on the group counts as cancelled.
    void begin() noexcept;
    /// The second step: cancels the context, then counts the cancellation as ended.
    void end() noexcept;
    /// Both steps at once.
    void cancel() noexcept;

    /// True while a cancellation that began after the last reset keeps the group cancelled.
    bool isCancelled() const noexcept { return begun() != m_reset.load(std::memory_order_seq_cst); }
    /// The state of the group now, for a walk that starts.
    Snapshot snapshot() const noexcept { return Snapshot{isCancelled(), begun()}; }
    /// True when the group was cancelled at `start` and no cancellation began since: a walk
    /// that started so runs in a group that an earlier failure or cancellation left cancelled.
    bool leftCancelledSince(const Snapshot& start) const noexcept
    {
        return start.cancelled && isCancelled() && begun() == start.begun;
    }

    /// Resets a cancelled group without any clean-up. Only while none of its work runs.
    void resetIfCancelled() noexcept;
    /// Cleans up after a cancellation: calls `flush()` and, when it answers true, resets the
    /// group as far as the cancellations settled before the flush started. A flush refused
    /// because a cancellation came meanwhile is tried again; false when it was refused otherwise
    /// (the group stays cancelled).
#ifdef OSKAN_CANCELLATION_STEP_HOOK
    /// Test builds only: `hook` runs on the cancelling thread at each Step of every cancellation.
    void onStep(std::function<void(Step)> hook)
    {
        m_step_hook = std::move(hook);
    }
#endif

    template <class Flush>
    bool cleanUp(Flush flush)
    {
        for (;;)
        {
            const std::uint64_t seen = settled();
            if (flush())
            {
                resetTo(seen);
                return true;
            }
            if (settled() == seen)
                return false;
        }
    }

private:
    static constexpr int kPendingShift = 48;
    static constexpr std::uint64_t kOnePending = std::uint64_t(1) << kPendingShift;
    static constexpr std::uint64_t kEndedMask = kOnePending - 1;
    // The ended half lies wholly below the pending half, and the pending half has room for every
    // thread that can be between the two steps at once.
    static_assert((kOnePending & kEndedMask) == 0 && (kEndedMask >> (kPendingShift - 1)) == 1,
                  "the halves of the counter word overlap");
    static_assert(64 - kPendingShift >= 15, "the pending half of the counter word is too small");

    // The cancellations begun so far: ended and between their steps.
    std::uint64_t begun() const noexcept
    {
        const std::uint64_t cancellations = m_cancellations.load(std::memory_order_seq_cst);
        return (cancellations & kEndedMask) + (cancellations >> kPendingShift);
    }
    // The cancellations so far, once none is between its two steps.
    std::uint64_t settled() const noexcept;
    // Resets the group as far as `seen`; a cancellation begun since keeps it cancelled.
    void resetTo(std::uint64_t seen) noexcept;
    void stepTaken(Step step) noexcept
    {
#ifdef OSKAN_CANCELLATION_STEP_HOOK
        if (m_step_hook)
            m_step_hook(step);
#else
        (void)step;
#endif
    }

    tbb::task_group_context& m_context;
    // Ended cancellations (low bits) and those between their steps (high bits).
    std::atomic<std::uint64_t> m_cancellations;
    // The number of cancellations covered by the last reset.
    std::atomic<std::uint64_t> m_reset;
#ifdef OSKAN_CANCELLATION_STEP_HOOK
    std::function<void(Step)> m_step_hook;
#endif
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
