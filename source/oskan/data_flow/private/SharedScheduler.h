#pragma once

#include <oskan/data_flow/private/ActivityCounter.h>
#include <oskan/data_flow/private/FrameQueue.h>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Oskan {
namespace DataFlow {
namespace internal {

class FrameGroup;

/// The scheduler that all controllers share, for `threads` threads:
/// - the frame arena: `threads` slots, none reserved for external threads, fed with enqueued
///   tasks, so that oneTBB's worker threads run frames without anyone waiting (oneTBB gives an
///   arena with enqueued work a worker even where its worker limit is 0). Each task runs the
///   oldest queued frame of any controller; a thread waiting for a controller may run that
///   controller's queued frames itself.
/// - loops: a loop started on a frame-arena thread runs in the frame arena, and one started
///   inside a slice runs in that slice's arena; any other thread runs its loops in an arena of
///   its own (LoopArena), in which it holds a reserved slot. No thread ever waits for room in an
///   arena.
///
/// When the process may use fewer threads than `threads` + 1 (a machine or an affinity mask
/// with fewer hardware threads), the process-wide parallelism limit is raised to that while the
/// scheduler exists, so that `threads` workers exist and a frame's loop gets all of them while
/// its host polls. A lower limit set by the host stays in force: oneTBB applies the lowest one.
class SharedScheduler
{
public:
    /// A scheduler of `threads` threads.
    explicit SharedScheduler(std::size_t threads);
    /// Waits for the tasks handed to the frame arena; terminate first.
    ~SharedScheduler();
    SharedScheduler(const SharedScheduler&) = delete;
    SharedScheduler& operator=(const SharedScheduler&) = delete;

    /// The number of threads given at construction.
    std::size_t threadCount() const noexcept;

    /// Queues a frame of `group` (already counted as attached) and hands the frame arena a task
    /// that runs the oldest queued frame. Never blocks. When oneTBB cannot take the task, the frame
    /// is taken back out of the queue and an InternalException "Enforce new_task != NULL" is thrown
    /// (the caller detaches the frame), unless a waiting thread has taken the frame already, which
    /// then runs it.
    void startFrame(FrameGroup& group);
    /// Takes back a queued frame of `group` that has not been taken by a thread; false when
    /// there is none.
    bool takeFrame(FrameGroup& group);
    /// Runs `loop(context)` where a parallel loop of the calling thread belongs (see above).
    void runLoop(void (*loop)(void*), void* context);

    /// Marks the calling thread, for the object's life, as running a slice of one of the
    /// library's loops: a loop it starts there runs in the arena the slice runs in, so that nested
    /// loops share their outer loop's threads instead of drawing threads of their own.
    class SliceScope
    {
    public:
        SliceScope() noexcept;
        ~SliceScope();
        SliceScope(const SliceScope&) = delete;
        SliceScope& operator=(const SliceScope&) = delete;

        /// True while the calling thread runs a slice.
        static bool active() noexcept;
    };
    /// Ends the frame arena once every task handed to it has finished.
    void terminate();

private:
    void runOldestFrame() noexcept;

    std::size_t m_threads;
    std::uint64_t m_generation;
    std::optional<tbb::global_control> m_parallelism;
    tbb::task_arena m_frame_arena;
    FrameQueue m_queue;
    // Tasks handed to the frame arena and not yet finished.
    ActivityCounter m_tasks;
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
