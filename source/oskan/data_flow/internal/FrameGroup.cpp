#include <oskan/data_flow/internal/FrameGroup.h>

#include <oskan/data_flow/controllers/ProcessFrameTask.h>
#include <oskan/data_flow/internal/ControllerImpl.h>

namespace Oskan {
namespace DataFlow {
namespace internal {

FrameGroup::FrameGroup(ControllerImpl& owner) noexcept
    : m_owner(owner), m_controller(nullptr), m_queued(0), m_previous(nullptr), m_next(nullptr)
{}

// Written once, before the first frame is queued (the queue's mutex orders it before every read
// by a thread that takes a frame); a controller's scheduler state never changes hands.
void FrameGroup::setController(Controller& controller) noexcept
{
    if (m_controller == nullptr)
        m_controller = &controller;
}

ActivityCounter& FrameGroup::attached() noexcept
{
    return m_attached;
}

const ActivityCounter& FrameGroup::attached() const noexcept
{
    return m_attached;
}

ActivityCounter& FrameGroup::walks() noexcept
{
    return m_walks;
}

const ActivityCounter& FrameGroup::walks() const noexcept
{
    return m_walks;
}

void FrameGroup::runClaimedFrame() noexcept
{
    if (!m_owner.isCancelled())
        ProcessFrameTask{*m_controller}();
    m_attached.lower();
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
