#pragma once

#include <mutex>

namespace Oskan {
namespace DataFlow {
namespace internal {

class FrameGroup;

/// The frames started on all controllers and not yet taken by a thread, oldest first: a list of
/// the controllers' frame groups that have queued frames. A scheduler thread takes the oldest
/// frame of any controller; a thread that waits for a controller takes that controller's own.
class FrameQueue
{
public:
    /// An empty queue.
    FrameQueue() noexcept;
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    /// One more frame of `group` waits for a thread.
    void push(FrameGroup& group);
    /// Takes one waiting frame of `group`; false when it has none.
    bool take(FrameGroup& group);
    /// Takes the oldest waiting frame of any group; null when none waits.
    FrameGroup* takeOldest();

private:
    void append(FrameGroup& group) noexcept;
    void unlink(FrameGroup& group) noexcept;
    // Counts one frame of `group` as taken, and removes the group once it has none left.
    void takeFrom(FrameGroup& group) noexcept;

    std::mutex m_mutex;
    FrameGroup* m_first;
    FrameGroup* m_last;
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
