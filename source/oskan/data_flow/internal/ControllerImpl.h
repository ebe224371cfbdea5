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
#include <utility>

namespace Oskan {
namespace DataFlow {
namespace internal {

class SharedScheduler;

// The scheduler state of one controller, and the scheduler that all controllers share.
//
// The shared scheduler (SharedScheduler) is a task arena of at most 2 threads (the thread that
// enters it included), created by the first controller and kept until terminateScheduler. Every
// parallel loop and every asynchronous frame of the library runs inside it. A thread count of 0
// is taken as 1: the arena then has no worker, and its work runs on the threads that enter it.
// A controller used after terminateScheduler creates it again, with the count it was built with.
//
// Each controller has an isolated cancellation group (m_context), in which all its tasks run,
// and a task group on that context (m_root) to which its asynchronous frames are attached.
class OSKAN_DATA_FLOW_EXPORT ControllerImpl
{
public:
    explicit ControllerImpl(std::size_t count);
    // Waits for every frame still attached.
    ~ControllerImpl();
    ControllerImpl(const ControllerImpl&) = delete;
    ControllerImpl& operator=(const ControllerImpl&) = delete;

    void cancelProcess();
    void resetIfCancelled();
    bool isCancelled();

    // The group that frames are attached to.
    tbb::task_group* root();
    // 1 plus the number of frames attached and not yet finished.
    std::int32_t referenceCount() const;
    void attachFrame();
    void detachFrame();

    // Waits, inside the shared scheduler, for every attached frame (the waiting thread runs
    // scheduler work meanwhile). True when the group was cancelled before or during the wait;
    // the group is no longer cancelled afterwards.
    bool waitForFrames();

    // Runs `work` inside the shared scheduler, re-creating it if it was terminated.
    template <class Work>
    decltype(auto) execute(Work&& work)
    {
        return scheduler().execute(std::forward<Work>(work));
    }

    // A parallel loop over [0, indexCount) in this controller's group. The calling thread
    // works only on this loop's pieces while it waits.
    template <class Body>
    void parallelFor(std::size_t indexCount, std::size_t grain, const Body& body)
    {
        execute([&] {
            tbb::this_task_arena::isolate([&] {
                tbb::affinity_partitioner partitioner;
                tbb::parallel_for(tbb::blocked_range<std::size_t>(0, indexCount, grain), body, partitioner,
                                  m_context);
            });
        });
    }

    // Creates the shared scheduler with min(count, 2) threads unless one exists. Always true.
    static bool initializeScheduler(std::size_t count);
    static void terminateScheduler();
    // Thread count of the shared scheduler, 0 when there is none.
    static std::size_t schedulerThreadCount();
    // True when the shared scheduler has a worker thread, which runs frames while nobody waits.
    // Without one (a scheduler of 1 thread, or a process limited to one thread), frames run only
    // on a thread that waits for them.
    static bool schedulerHasWorker();

private:
    tbb::task_arena& scheduler();

    tbb::task_group_context m_context;
    tbb::task_group* m_root;
    std::atomic<std::int32_t> m_reference_count;
    // The count this controller asked for, used if it must re-create a terminated scheduler.
    std::size_t m_thread_count;

    static std::atomic<SharedScheduler*> s_task_scheduler_init;
    static std::recursive_mutex s_scheduler_mutex;
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
