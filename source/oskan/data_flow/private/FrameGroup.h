#pragma once

#include <oskan/data_flow/private/ActivityCounter.h>

#include <atomic>
#include <cstdint>

namespace Oskan {
namespace DataFlow {
namespace internal {

class CancellationGroup;
class FrameQueue;

/// What one controller has in progress: its asynchronous frames that were started and have not
/// finished (attached; some of them may still be queued, waiting for a thread), and its walks
/// (synchronous runs and frames' walks) on any thread. Every frame of the controller is counted
/// here, so waiting for the count to fall waits for all of them. A frame's work is a runner that
/// the owner of the group sets once; the group knows nothing else of it.
class FrameGroup
{
public:
    /// What runs one frame: `run(context)`, which throws nothing.
    using Runner = void (*)(void* context) noexcept;

    /// The group of a controller whose cancellation is `cancellation`; nothing in progress, no runner.
    explicit FrameGroup(const CancellationGroup& cancellation) noexcept;
    FrameGroup(const FrameGroup&) = delete;
    FrameGroup& operator=(const FrameGroup&) = delete;

    /// Sets what runs the group's frames, once, before its first frame starts.
    void setRunner(Runner run, void* context) noexcept;
    /// Sets what a frame dropped unstarted (the group was cancelled before a thread took it) calls
    /// with the runner's context before it detaches; none unless set.
    void setDropNotice(Runner notice) noexcept { m_drop_notice = notice; }

    /// The group's cancellation.
    const CancellationGroup& cancellation() const noexcept { return m_cancellation; }
    /// The frames attached: started and not finished.
    ActivityCounter& attached() noexcept { return m_attached; }
    /// The frames attached: started and not finished.
    const ActivityCounter& attached() const noexcept { return m_attached; }
    /// The walks in progress, on any thread.
    ActivityCounter& walks() noexcept { return m_walks; }
    /// The walks in progress, on any thread.
    const ActivityCounter& walks() const noexcept { return m_walks; }

    /// Runs one frame that a thread has taken from the queue, announced as a frame of this group
    /// on the calling thread, unless the group is cancelled (a frame that has not started never
    /// runs then, and the drop notice is called instead); detaches it in either case.
    void runClaimedFrame() noexcept;

private:
    friend class FrameQueue;

    const CancellationGroup& m_cancellation;
    Runner m_run;
    Runner m_drop_notice;
    void* m_run_context;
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
