#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>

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

class ControllerProbe;
class ControllerState;
class FrameGroup;
class SharedScheduler;

/// The scheduler state of one controller, and the scheduler that all controllers share.
///
/// The shared scheduler is created by the first controller with min(count, cap) threads, where
/// the cap is 2 unless the host raised it with Controller::setMaximumThreads (a count of 0 is
/// taken as 1), and kept until terminateScheduler; a controller used after that creates it again
/// with the thread-count setting and the cap of that time. No arena of it, and so no parallel
/// loop, ever has more threads than that; docs/scheduler.md ("Threads at once") states the bound
/// on all of the library's threads. docs/scheduler.md explains how frames and loops are placed, and why
/// no thread can wait for room in the scheduler while it holds a node's lock.
///
/// Each controller has an isolated cancellation group, in which its parallel loops run: a task
/// group context with a count of cancellations, so that a cancellation is never lost and the
/// group stays cancelled until a flush has succeeded. Its frames are attached to its root, which
/// counts them and the controller's walks in progress. Only the controller that owns it starts
/// frames, waits for them and cleans up after a cancellation.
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
    /// started never run. It stays cancelled until it is reset.
    void cancelProcess();
    /// If the group is cancelled, returns it to not cancelled, without flushing the graph (the
    /// controller's wait() flushes, then resets). Only while none of its work runs.
    void resetIfCancelled();

    /// Creates the shared scheduler with min(count, cap) threads unless one exists (the cap is 2
    /// unless raised: Controller::setMaximumThreads). Always true.
    static bool initializeScheduler(std::size_t count);
    /// Waits for the frames queued or running on the shared scheduler, then destroys it, which
    /// releases its block of the core allocation (so that after a clean shutdown
    /// Oskan::Core::liveAllocations() is back to what it was before the first controller), and
    /// schedulerThreadCount() is 0; does nothing when there is none. Only while no controller is
    /// being built and no host thread runs a walk or starts a frame. A controller used afterwards
    /// creates it again, with the thread-count setting of that time.
    static void terminateScheduler();
    /// Thread count of the shared scheduler, 0 when there is none: the real count, where
    /// Controller::getNumberOfThreads() gives the setting.
    static std::size_t schedulerThreadCount();

private:
    friend class Oskan::DataFlow::Controller;
    friend class ControllerProbe;

    OSKAN_DATA_FLOW_LOCAL ControllerState& state() noexcept;
    OSKAN_DATA_FLOW_LOCAL FrameGroup& frames() noexcept;
    // Attaches a frame and hands it to the shared scheduler.
    OSKAN_DATA_FLOW_LOCAL void startFrame();
    // Runs one of this controller's frames that no thread has taken yet on the calling thread (or
    // drops it if the group is cancelled); false when none was waiting.
    OSKAN_DATA_FLOW_LOCAL bool runWaitingFrame();
    // Runs the waiting frames, then blocks until every attached frame has finished.
    OSKAN_DATA_FLOW_LOCAL void waitForFrames();
    // True when the calling thread runs one of this controller's frames.
    OSKAN_DATA_FLOW_LOCAL bool frameOnThisThread() const;
    // The number of this controller's walks in progress on other threads than the calling one.
    OSKAN_DATA_FLOW_LOCAL std::int32_t walksElsewhere() const;
    // True while a frame of this controller is attached or a walk of it runs, on any thread.
    OSKAN_DATA_FLOW_LOCAL bool workInProgress() const;
    // Runs `loop(context)` where the calling thread's parallel loops belong.
    OSKAN_DATA_FLOW_LOCAL void runLoop(void (*loop)(void*), void* context);
    OSKAN_DATA_FLOW_LOCAL SharedScheduler& scheduler();
    // The cap on the thread count of schedulers created from now on (Controller::setMaximumThreads).
    OSKAN_DATA_FLOW_LOCAL static bool setThreadCap(std::size_t cap) noexcept;
    OSKAN_DATA_FLOW_LOCAL static std::size_t threadCap() noexcept;

    tbb::task_group_context m_context;
    FrameGroup* m_root;
    ControllerState* m_state;

    static std::atomic<SharedScheduler*> s_task_scheduler_init;
    static std::recursive_mutex s_scheduler_mutex;
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
