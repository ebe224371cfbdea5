#pragma once

#include <oskan/data_flow/internal/ActivityCounter.h>

#include <atomic>
#include <cstdint>

namespace Oskan {
namespace DataFlow {

class Controller;

namespace internal {

class ControllerImpl;
class FrameQueue;

/// What one controller has in progress: its asynchronous frames that were started and have not
/// finished (attached; some of them may still be queued, waiting for a thread), and its walks
/// (synchronous runs and frames' walks) on any thread. Every frame of the controller is counted
/// here, so waiting for the count to fall waits for all of them.
class FrameGroup
{
public:
    /// The group of the controller whose scheduler state is `owner`; nothing in progress.
    explicit FrameGroup(ControllerImpl& owner) noexcept;
    FrameGroup(const FrameGroup&) = delete;
    FrameGroup& operator=(const FrameGroup&) = delete;

    /// The scheduler state this group belongs to.
    ControllerImpl& owner() const noexcept;
    /// The controller whose frames these are; set when its first frame starts, and never changed.
    void setController(Controller& controller) noexcept;

    /// The frames attached: started and not finished.
    ActivityCounter& attached() noexcept;
    /// The frames attached: started and not finished.
    const ActivityCounter& attached() const noexcept;
    /// The walks in progress, on any thread.
    ActivityCounter& walks() noexcept;
    /// The walks in progress, on any thread.
    const ActivityCounter& walks() const noexcept;

    /// Runs one frame that a thread has taken from the queue, unless the controller's group is
    /// cancelled (a frame that has not started never runs then); detaches it in either case.
    /// Nothing is thrown: the frame stores its failures in the controller.
    void runClaimedFrame() noexcept;

private:
    friend class FrameQueue;

    ControllerImpl& m_owner;
    Controller* m_controller;
    ActivityCounter m_attached;
    ActivityCounter m_walks;
    // The frame queue's bookkeeping, changed under its mutex: the frames not yet taken by a
    // thread (read without the mutex to skip an empty group), and the group's place in the queue
    // while that number is above 0.
    std::atomic<std::int32_t> m_queued;
    FrameGroup* m_previous;
    FrameGroup* m_next;
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
