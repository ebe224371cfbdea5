#pragma once

#include <oskan/data_flow/Export.h>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Oskan {
namespace DataFlow {

class Controller;

/// The scheduler layer under Controller. Of its installed header, ControllerImpl.h, a host
/// needs only ControllerImpl::schedulerThreadCount() and ControllerImpl::terminateScheduler().
namespace internal {

class FrameGroup;
class SharedScheduler;

/// The scheduler state of one controller, and the scheduler that all controllers share.
///
/// The shared scheduler is created by the first controller with min(count, 2) threads (a count
/// of 0 is taken as 1) and kept until terminateScheduler; a controller used after that creates
/// it again with the count it was built with. No arena of it, and so no parallel loop, ever has
/// more threads than that. docs/scheduler.md explains how frames and loops are placed, and why
/// no thread can wait for room in the scheduler while it holds a node's lock.
///
/// Each controller has an isolated cancellation group: a task group context, in which its
/// parallel loops run, together with a count of cancellations, so that a cancellation is never
/// lost and the group stays cancelled until a flush has succeeded. Its frames are attached to
/// its root (a FrameGroup), which counts them and the controller's walks in progress.
class OSKAN_DATA_FLOW_EXPORT ControllerImpl
{
public:
    /// The state of a controller built with the thread-count setting `count`; creates the
    /// shared scheduler with it unless one exists.
    explicit ControllerImpl(std::size_t count);
    /// Waits for every frame still attached, running those that no thread has started (unless
    /// the group is cancelled). Never waits for other controllers' work.
    ~ControllerImpl();
    ControllerImpl(const ControllerImpl&) = delete;
    ControllerImpl& operator=(const ControllerImpl&) = delete;

    /// Cancels the group: loops of the group start no further slices, and frames that have not
    /// started never run. It stays cancelled until resetIfCancelled.
    void cancelProcess();
    /// The first step of a cancellation in two steps, for a controller that changes its status
    /// in between: every cancellation that began before settledCancellations() returns has
    /// ended by then.
    void beginCancellation();
    /// The second step: cancels the task group context and counts the cancellation as ended.
    void endCancellation();
    /// If the group is cancelled, returns it to not cancelled. Only while none of its work runs.
    void resetIfCancelled();
    /// True while the group is cancelled: a cancellation began after the last reset.
    bool isCancelled() const;
    /// The number of cancellations begun so far.
    std::uint64_t cancellationCount() const;
    /// The number of cancellations so far, once none is between its two steps. A flush that read
    /// it before it started resets the group only as far as that (resetCancellation), so that a
    /// cancellation that comes later keeps the group cancelled.
    std::uint64_t settledCancellations() const;
    /// Resets the group as far as `cancellationsSeen` (a value of settledCancellations()); a
    /// cancellation begun since keeps it cancelled.
    void resetCancellation(std::uint64_t cancellationsSeen);

    /// The frames and walks in progress.
    FrameGroup* root();
    /// 1 plus the number of frames attached (started and not finished).
    std::int32_t referenceCount() const;
    /// Starts a frame of `controller`: attaches it and hands it to the shared scheduler.
    void startFrame(Controller& controller);
    /// Runs one of this controller's frames that no thread has taken yet on the calling thread
    /// (or drops it if the group is cancelled); false when none was waiting.
    bool runWaitingFrame();
    /// Runs the waiting frames, then blocks until every attached frame has finished.
    void waitForFrames();
    /// True when the calling thread runs one of this controller's frames.
    bool frameOnThisThread() const;
    /// The number of this controller's walks in progress on other threads than the calling one.
    std::int32_t walksElsewhere() const;
    /// Blocks until no walk of this controller is in progress on another thread.
    void waitForWalksElsewhere();

    /// A parallel loop over [0, indexCount) in this controller's group, in the arena where the
    /// calling thread's loops belong. The calling thread works only on this loop's pieces while
    /// it waits.
    /// @param indexCount the number of indices.
    /// @param grain the grain size, in indices.
    /// @param body called with the pieces, as tbb::parallel_for calls its body.
    template <class Body>
    void parallelFor(std::size_t indexCount, std::size_t grain, const Body& body)
    {
        auto loop = [&] {
            tbb::this_task_arena::isolate([&] {
                tbb::affinity_partitioner partitioner;
                tbb::parallel_for(tbb::blocked_range<std::size_t>(0, indexCount, grain), body, partitioner,
                                  m_context);
            });
        };
        runLoop(&callLoop<decltype(loop)>, &loop);
    }

    /// Creates the shared scheduler with min(count, 2) threads unless one exists. Always true.
    static bool initializeScheduler(std::size_t count);
    /// Destroys the shared scheduler, which releases its block of the core allocation (so that
    /// after a clean shutdown Oskan::Core::liveAllocations() is back to what it was before the
    /// first controller); does nothing when there is none. Only while no controller is being built and nothing runs. A controller used
    /// afterwards creates it again.
    static void terminateScheduler();
    /// Thread count of the shared scheduler, 0 when there is none: the real count, where
    /// Controller::getNumberOfThreads() gives the setting.
    static std::size_t schedulerThreadCount();

private:
    template <class Loop>
    static void callLoop(void* loop)
    {
        (*static_cast<Loop*>(loop))();
    }
    void runLoop(void (*loop)(void*), void* context);
    SharedScheduler& scheduler();

    tbb::task_group_context m_context;
    FrameGroup* m_root;
    // Cancellations ended (low bits) and between their two steps (high bits), in one word so
    // that both are read at once.
    std::atomic<std::uint64_t> m_cancellations;
    // The number of cancellations ended when the group was last reset.
    std::atomic<std::uint64_t> m_cancellations_reset;
    // The count this controller asked for, used if it must re-create a terminated scheduler.
    std::size_t m_thread_count;

    static std::atomic<SharedScheduler*> s_task_scheduler_init;
    static std::recursive_mutex s_scheduler_mutex;
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
