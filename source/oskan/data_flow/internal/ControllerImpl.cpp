#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oskan/data_flow/internal/SharedScheduler.h>

#include <oskan/core/Allocation.h>

#include <oneapi/tbb/global_control.h>

#include <algorithm>

namespace Oskan {
namespace DataFlow {
namespace internal {

std::atomic<SharedScheduler*> ControllerImpl::s_task_scheduler_init{nullptr};

namespace {

constexpr std::size_t kMaximumThreads = 2;

SharedScheduler* createScheduler(std::size_t count)
{
    // A count of 0 is taken as 1, the calling thread only.
    return OSKAN_NEW SharedScheduler(std::max<std::size_t>(1, std::min(count, kMaximumThreads)));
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
    SharedScheduler* scheduler = s_task_scheduler_init.exchange(nullptr, std::memory_order_acq_rel);
    if (scheduler == nullptr)
        return;
    scheduler->terminate();
    OSKAN_DELETE(scheduler);
}

std::size_t ControllerImpl::schedulerThreadCount()
{
    const SharedScheduler* scheduler = s_task_scheduler_init.load(std::memory_order_acquire);
    return scheduler == nullptr ? 0 : scheduler->threadCount();
}

bool ControllerImpl::schedulerHasWorker()
{
    return schedulerThreadCount() >= 2 &&
           tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) >= 2;
}

tbb::task_arena& ControllerImpl::scheduler()
{
    SharedScheduler* scheduler = s_task_scheduler_init.load(std::memory_order_acquire);
    if (scheduler == nullptr)
    {
        initializeScheduler(m_thread_count);
        scheduler = s_task_scheduler_init.load(std::memory_order_acquire);
    }
    return scheduler->arena();
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
