#include <oskan/data_flow/private/FrameQueue.h>

#include <oskan/data_flow/private/FrameGroup.h>

namespace Oskan {
namespace DataFlow {
namespace internal {

FrameQueue::FrameQueue() noexcept : m_first(nullptr), m_last(nullptr) {}

void FrameQueue::push(FrameGroup& group)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (group.m_queued++ == 0)
        append(group);
}

bool FrameQueue::take(FrameGroup& group)
{
    // A frame is queued before the thread that queued it can wait for it, so a waiter that finds
    // none here has none to take.
    if (group.m_queued.load(std::memory_order_acquire) == 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (group.m_queued == 0)
        return false;
    takeFrom(group);
    return true;
}

FrameGroup* FrameQueue::takeOldest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    FrameGroup* group = m_first;
    if (group == nullptr)
        return nullptr;
    takeFrom(*group);
    // A group with more frames waiting goes to the back, so that controllers take turns.
    if (group->m_queued > 0 && group != m_last)
    {
        unlink(*group);
        append(*group);
    }
    return group;
}

void FrameQueue::append(FrameGroup& group) noexcept
{
    group.m_previous = m_last;
    group.m_next = nullptr;
    if (m_last != nullptr)
        m_last->m_next = &group;
    else
        m_first = &group;
    m_last = &group;
}

void FrameQueue::unlink(FrameGroup& group) noexcept
{
    if (group.m_previous != nullptr)
        group.m_previous->m_next = group.m_next;
    else
        m_first = group.m_next;
    if (group.m_next != nullptr)
        group.m_next->m_previous = group.m_previous;
    else
        m_last = group.m_previous;
    group.m_previous = nullptr;
    group.m_next = nullptr;
}

void FrameQueue::takeFrom(FrameGroup& group) noexcept
{
    if (--group.m_queued == 0)
        unlink(group);
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
