#include <oskan/data_flow/private/SharedScheduler.h>

#include <oskan/data_flow/private/FrameGroup.h>
#include <oskan/data_flow/private/LoopArena.h>

#include <oskan/core/InternalException.h>

#include <atomic>

namespace Oskan {
namespace DataFlow {
namespace internal {

namespace {

std::atomic<std::uint64_t> s_generations{0};

// Thrown when oneTBB does not take the task that would run a frame: no task results.
const char* const kNoFrameTask = "Enforce new_task != NULL";

// The scheduler whose frame arena the calling thread is working in, if any.
const SharedScheduler*& frameArenaOfThisThread() noexcept
{
    thread_local const SharedScheduler* t_scheduler = nullptr;
    return t_scheduler;
}

// Marks the calling thread as a frame-arena thread while it runs a frame task.
class FrameArenaScope
{
public:
    explicit FrameArenaScope(const SharedScheduler& scheduler) noexcept : m_previous(frameArenaOfThisThread())
    {
        frameArenaOfThisThread() = &scheduler;
    }
    ~FrameArenaScope() { frameArenaOfThisThread() = m_previous; }
    FrameArenaScope(const FrameArenaScope&) = delete;
    FrameArenaScope& operator=(const FrameArenaScope&) = delete;

private:
    const SharedScheduler* m_previous;
};

// How many slices of the library's loops the calling thread is inside (a slice may start a loop
// whose slices run on the same thread). Initial-exec: one load from the thread pointer.
std::uint32_t& slicesOfThisThread() noexcept
{
    thread_local std::uint32_t t_slices __attribute__((tls_model("initial-exec"))) = 0;
    return t_slices;
}

} // namespace

SharedScheduler::SliceScope::SliceScope() noexcept
{
    ++slicesOfThisThread();
}

SharedScheduler::SliceScope::~SliceScope()
{
    --slicesOfThisThread();
}

bool SharedScheduler::SliceScope::active() noexcept
{
    return slicesOfThisThread() != 0;
}

SharedScheduler::SharedScheduler(std::size_t threads)
    : m_threads(threads),
      m_generation(s_generations.fetch_add(1, std::memory_order_relaxed) + 1),
      m_parallelism(),
      m_frame_arena(static_cast<int>(threads), 0)
{
    const std::size_t wanted = threads + 1;
    if (tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) < wanted)
        m_parallelism.emplace(tbb::global_control::max_allowed_parallelism, wanted);
    m_frame_arena.initialize();
}

SharedScheduler::~SharedScheduler()
{
    m_tasks.waitUntilAtMost(0);
}

std::size_t SharedScheduler::threadCount() const noexcept
{
    return m_threads;
}

void SharedScheduler::startFrame(FrameGroup& group)
{
    m_queue.push(group);
    m_tasks.raise();
    try
    {
        m_frame_arena.enqueue([this] { runOldestFrame(); });
    }
    catch (...)
    {
        m_tasks.lower();
        // A frame that a waiting thread took meanwhile runs (and detaches) there: it started.
        if (!m_queue.take(group))
            return;
        throw InternalException(__FILE__, __LINE__, kNoFrameTask);
    }
}

bool SharedScheduler::takeFrame(FrameGroup& group)
{
    return m_queue.take(group);
}

void SharedScheduler::runLoop(void (*loop)(void*), void* context)
{
    // A frame-arena thread holds a slot of the frame arena, and a thread inside a slice one of the
    // arena that runs the slice: the loop runs there, within that arena's threads.
    if (frameArenaOfThisThread() == this || SliceScope::active())
    {
        loop(context);
        return;
    }
    LoopArena::ofThisThread(static_cast<int>(m_threads), m_generation).execute([&] { loop(context); });
}

void SharedScheduler::terminate()
{
    m_tasks.waitUntilAtMost(0);
    if (m_frame_arena.is_active())
        m_frame_arena.terminate();
}

// A task may find no frame: a waiting thread took the one it was handed for.
void SharedScheduler::runOldestFrame() noexcept
{
    if (FrameGroup* group = m_queue.takeOldest())
    {
        FrameArenaScope scope(*this);
        group->runClaimedFrame();
    }
    m_tasks.lower();
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
