/*
 * Connects a controller to the one scheduler that all controllers share, and tracks the
 * controller's own frames. startFrame counts a frame as attached and queues it; waitForFrames runs
 * queued frames on the calling thread and then blocks until the count is 0. The scheduler is made
 * on first need and lives until terminateScheduler, after which the next use creates it anew.
 */
#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/private/ControllerState.h>
#include <oskan/data_flow/private/FrameGroup.h>
#include <oskan/data_flow/private/SharedScheduler.h>
#include <oskan/data_flow/private/ThreadWalks.h>

#include <oskan/core/Allocation.h>

#include <algorithm>

namespace Oskan {
namespace DataFlow {
namespace internal {

std::atomic<SharedScheduler*> ControllerImpl::s_task_scheduler_init{nullptr};

namespace {

// The cap on the thread count of the schedulers created from now on: 2 unless a host raised it.
std::atomic<std::size_t> gThreadCap{2};

// With the cap at 2, a count of 8 gives 2 threads. The cap itself is never 0, as setThreadCap
// refuses that.
SharedScheduler* createScheduler(std::size_t count)
{
    // A count of 0 is taken as 1.
    const std::size_t cap = gThreadCap.load(std::memory_order_relaxed);
    return OSKAN_NEW SharedScheduler(std::max<std::size_t>(1, std::min(count, cap)));
}

} // namespace

ControllerImpl::ControllerImpl(std::size_t count)
    : m_context(tbb::task_group_context::isolated), m_root(nullptr), m_state(nullptr)
{
    initializeScheduler(count);
    m_state = OSKAN_NEW ControllerState(m_context);
    // The destructor does not run for an object whose constructor throws, so the state has to be
    // freed here.
    try
    {
        m_root = OSKAN_NEW FrameGroup(m_state->cancellation);
    }
    catch (...)
    {
        OSKAN_DELETE(m_state);
        throw;
    }
}

ControllerImpl::~ControllerImpl()
{
    // Frames use both the group and the state, so they must end first. The group then goes before
    // the state whose cancellation it was given.
    waitForFrames();
    OSKAN_DELETE(m_root);
    OSKAN_DELETE(m_state);
}

void ControllerImpl::cancelProcess()
{
    m_state->cancellation.cancel();
}

void ControllerImpl::resetIfCancelled()
{
    m_state->cancellation.resetIfCancelled();
}

ControllerState& ControllerImpl::state() noexcept
{
    return *m_state;
}

FrameGroup& ControllerImpl::frames() noexcept
{
    return *m_root;
}

void ControllerImpl::startFrame()
{
    // Raised before the frame is queued, so that waitForFrames cannot see 0 while the scheduler
    // already holds it.
    m_root->attached().raise();
    try
    {
        scheduler().startFrame(*m_root);
    }
    catch (...)
    {
        // No frame was started, so its count is taken back; otherwise waitForFrames would block
        // for good.
        m_root->attached().lower();
        throw;
    }
}

bool ControllerImpl::runWaitingFrame()
{
    SharedScheduler* scheduler = s_task_scheduler_init.load(std::memory_order_acquire);
    // False means that there was nothing to claim, not that all frames have ended: some may be
    // running on other threads.
    if (scheduler == nullptr || !scheduler->takeFrame(*m_root))
        return false;
    m_root->runClaimedFrame();
    return true;
}

void ControllerImpl::waitForFrames()
{
    // Running the queued frames here lets the wait progress without depending on a free scheduler
    // thread.
    while (runWaitingFrame())
    {}
    m_root->attached().waitUntilAtMost(0);
}

bool ControllerImpl::frameOnThisThread() const
{
    return ThreadWalks::find(*m_root, ThreadWalks::eFrame) != nullptr;
}

std::int32_t ControllerImpl::walksElsewhere() const
{
    // With 3 walks in all and 1 of them counted for this thread, the result is 2.
    return m_root->walks().value() - ThreadWalks::walksOf(*m_root);
}

bool ControllerImpl::workInProgress() const
{
    return m_root->attached().value() > 0 || m_root->walks().value() > 0;
}

void ControllerImpl::runLoop(void (*loop)(void*), void* context)
{
    scheduler().runLoop(loop, context);
}

bool ControllerImpl::initializeScheduler(std::size_t count)
{
    std::lock_guard<std::recursive_mutex> lock(s_scheduler_mutex);
    // Tested under the lock, so of several controllers constructed at once only one creates the
    // scheduler; the count given by the others has no effect.
    if (s_task_scheduler_init.load(std::memory_order_acquire) == nullptr)
        s_task_scheduler_init.store(createScheduler(count), std::memory_order_release);
    return true;
}

// The frames queued or running end first, while the scheduler is still there for their loops,
// so that none of them creates it again.
void ControllerImpl::terminateScheduler()
{
    SharedScheduler* scheduler = s_task_scheduler_init.load(std::memory_order_acquire);
    if (scheduler == nullptr)
        return;
    // The pointer stays published during this call, so frames that are still ending find this
    // scheduler. It is cleared before the deletion, so that later loads do not get a dangling one.
    scheduler->terminate();
    s_task_scheduler_init.store(nullptr, std::memory_order_release);
    OSKAN_DELETE(scheduler);
}

bool ControllerImpl::setThreadCap(std::size_t cap) noexcept
{
    if (cap == 0)
        return false;
    // A scheduler that already exists keeps its thread count; the cap is read when one is created.
    gThreadCap.store(cap, std::memory_order_relaxed);
    return true;
}

std::size_t ControllerImpl::threadCap() noexcept
{
    return gThreadCap.load(std::memory_order_relaxed);
}

std::size_t ControllerImpl::schedulerThreadCount()
{
    const SharedScheduler* scheduler = s_task_scheduler_init.load(std::memory_order_acquire);
    // 0 stands for no scheduler, since an existing one is created with at least 1 thread.
    return scheduler == nullptr ? 0 : scheduler->threadCount();
}

SharedScheduler& ControllerImpl::scheduler()
{
    SharedScheduler* scheduler = s_task_scheduler_init.load(std::memory_order_acquire);
    if (scheduler == nullptr)
    {
        // Created again after terminateScheduler: with the setting of this time.
        initializeScheduler(Controller::getNumberOfThreads());
        // Loaded again because initializeScheduler returns no pointer, and another thread may have
        // created the scheduler first.
        scheduler = s_task_scheduler_init.load(std::memory_order_acquire);
    }
    return *scheduler;
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
