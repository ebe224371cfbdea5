#include <oskan/data_flow/private/CancellationGroup.h>

#include <oskan/core/Assert.h>

#include <thread>

namespace Oskan {
namespace DataFlow {
namespace internal {

CancellationGroup::CancellationGroup(tbb::task_group_context& context) noexcept
    : m_context(context), m_cancellations(0), m_reset(0)
{}

void CancellationGroup::begin() noexcept
{
    m_cancellations.fetch_add(kOnePending, std::memory_order_seq_cst);
    stepTaken(Step::begun);
}

// The context is cancelled before the cancellation counts as ended, so that a reset that saw it
// ended cancels the context again if its reset came last.
void CancellationGroup::end() noexcept
{
    m_context.cancel_group_execution();
    stepTaken(Step::contextCancelled);
    const std::uint64_t before = m_cancellations.fetch_add(1 - kOnePending, std::memory_order_seq_cst);
    OSKAN_ASSERT((before >> kPendingShift) > 0, "a cancellation ends only after it began");
}

void CancellationGroup::cancel() noexcept
{
    begin();
    end();
}

void CancellationGroup::resetIfCancelled() noexcept
{
    if (isCancelled())
        resetTo(settled());
}

std::uint64_t CancellationGroup::settled() const noexcept
{
    for (;;)
    {
        const std::uint64_t cancellations = m_cancellations.load(std::memory_order_seq_cst);
        if ((cancellations >> kPendingShift) == 0)
            return cancellations;
        std::this_thread::yield();
    }
}

void CancellationGroup::resetTo(std::uint64_t seen) noexcept
{
    m_reset.store(seen, std::memory_order_seq_cst);
    m_context.reset();
    if (begun() != seen)
        m_context.cancel_group_execution();
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
