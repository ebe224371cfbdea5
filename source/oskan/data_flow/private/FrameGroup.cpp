#include <oskan/data_flow/private/FrameGroup.h>

#include <oskan/data_flow/private/CancellationGroup.h>
#include <oskan/data_flow/private/ThreadWalks.h>

#include <oskan/core/Assert.h>

namespace Oskan {
namespace DataFlow {
namespace internal {

FrameGroup::FrameGroup(const CancellationGroup& cancellation) noexcept
    : m_cancellation(cancellation),
      m_run(nullptr),
      m_drop_notice(nullptr),
      m_run_context(nullptr),
      m_queued(0),
      m_previous(nullptr),
      m_next(nullptr)
{}

// Written once, before the first frame is queued (the queue's mutex orders it before every read
// by a thread that takes a frame).
void FrameGroup::setRunner(Runner run, void* context) noexcept
{
    OSKAN_ASSERT(m_run == nullptr && run != nullptr, "a frame group is bound to one runner, once");
    m_run = run;
    m_run_context = context;
}

void FrameGroup::runClaimedFrame() noexcept
{
    OSKAN_ASSERT(m_run != nullptr, "a frame runs only in a group that has a runner");
    if (!m_cancellation.isCancelled())
    {
        const ThreadWalks::Record frame(*this, ThreadWalks::eFrame);
        m_run(m_run_context);
    }
    else if (m_drop_notice != nullptr)
        m_drop_notice(m_run_context);
    m_attached.lower();
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
