#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oskan/core/Allocation.h>

#include <algorithm>

namespace Oskan {
namespace DataFlow {
namespace internal {

std::atomic<tbb::task_arena*> ControllerImpl::s_task_scheduler_init{nullptr};

namespace {

constexpr std::size_t kMaximumThreads = 2;

tbb::task_arena* createScheduler(std::size_t count)
{
    // A count of 0 is taken as 1, the calling thread only.
    const std::size_t threads = std::max<std::size_t>(1, std::min(count, kMaximumThreads));
    tbb::task_arena* arena = OSKAN_NEW tbb::task_arena(static_cast<int>(threads));
    try
    {
        arena->initialize();
    }
    catch (...)
    {
        OSKAN_DELETE(arena);
        throw;
    }
    return arena;
}

} // namespace

ControllerImpl::ControllerImpl(std::size_t count)
    : m_context(tbb::task_group_context::isolated), m_root(nullptr), m_reference_count(1), m_thread_count(count)
{
    initializeScheduler(count);
    m_root = OSKAN_NEW tbb::task_group(m_context);
}

ControllerImpl::~ControllerImpl()
{
    // Without a scheduler no frame can be pending: terminateScheduler is only called while
    // nothing runs, and waiting would create a scheduler again.
    if (m_root != nullptr && (s_task_scheduler_init.load(std::memory_order_acquire) != nullptr ||
                              m_reference_count.load(std::memory_order_acquire) > 1))
    {
        try
        {
            waitForFrames();
        }
        catch (...)
        {
            // A derived frame function that threw; nothing can be reported from here.
        }
    }
    OSKAN_DELETE(m_root);
}

void ControllerImpl::cancelProcess()
{
    m_context.cancel_group_execution();
}

void ControllerImpl::resetIfCancelled()
{
    if (m_context.is_group_execution_cancelled())
        m_context.reset();
}

bool ControllerImpl::isCancelled()
{
    return m_context.is_group_execution_cancelled();
}

tbb::task_group* ControllerImpl::root()
{
    return m_root;
}

std::int32_t ControllerImpl::referenceCount() const
{
    return m_reference_count.load(std::memory_order_acquire);
}

void ControllerImpl::attachFrame()
{
    m_reference_count.fetch_add(1, std::memory_order_acq_rel);
}

void ControllerImpl::detachFrame()
{
    m_reference_count.fetch_sub(1, std::memory_order_acq_rel);
}

bool ControllerImpl::waitForFrames()
{
    // Waiting on the task group resets the group, so its cancelled state is read before as well.
    const bool cancelledBefore = isCancelled();
    const tbb::task_group_status status = execute([this] { return m_root->wait(); });
    return cancelledBefore || status == tbb::canceled;
}

bool ControllerImpl::initializeScheduler(std::size_t count)
{
    std::lock_guard<std::recursive_mutex> lock(s_scheduler_mutex);
    if (s_task_scheduler_init.load(std::memory_order_acquire) == nullptr)
        s_task_scheduler_init.store(createScheduler(count), std::memory_order_release);
    return true;
}

void ControllerImpl::terminateScheduler()
{
    tbb::task_arena* arena = s_task_scheduler_init.exchange(nullptr, std::memory_order_acq_rel);
    if (arena == nullptr)
        return;
    if (arena->is_active())
        arena->terminate();
    OSKAN_DELETE(arena);
}

std::size_t ControllerImpl::schedulerThreadCount()
{
    const tbb::task_arena* arena = s_task_scheduler_init.load(std::memory_order_acquire);
    return arena == nullptr ? 0 : static_cast<std::size_t>(arena->max_concurrency());
}

tbb::task_arena& ControllerImpl::scheduler()
{
    tbb::task_arena* arena = s_task_scheduler_init.load(std::memory_order_acquire);
    if (arena != nullptr)
        return *arena;
    initializeScheduler(m_thread_count);
    return *s_task_scheduler_init.load(std::memory_order_acquire);
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
