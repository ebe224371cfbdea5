/*
 * Connects one controller's frames, walks and loops to the scheduler that all controllers share. A
 * frame is counted in the root group before the scheduler gets it, and leaves the count once it
 * has run, been dropped or failed to start. Cancellation compares the number of cancellations
 * begun with the number at the last reset: while they differ, waiting frames are dropped instead
 * of run. The shared scheduler sits behind one atomic pointer and is created again on demand after
 * termination.
 */
#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oskan/data_flow/internal/FrameGroup.h>
#include <oskan/data_flow/internal/SharedScheduler.h>
#include <oskan/data_flow/internal/ThreadWalks.h>

#include <oskan/core/Allocation.h>

#include <algorithm>
#include <thread>

namespace Oskan {
namespace DataFlow {
namespace internal {

std::atomic<SharedScheduler*> ControllerImpl::s_task_scheduler_init{nullptr};

namespace {

constexpr std::size_t kMaximumThreads = 2;
constexpr int kPendingShift = 48;
constexpr std::uint64_t kOnePending = std::uint64_t(1) << kPendingShift;
constexpr std::uint64_t kEndedMask = kOnePending - 1;

std::uint64_t ended(std::uint64_t cancellations)
{
    return cancellations & kEndedMask;
}

std::uint64_t begun(std::uint64_t cancellations)
{
    // Example: 3 ended and 2 pending are stored as 2 * 2^48 + 3, which gives 5 begun.
    return ended(cancellations) + (cancellations >> kPendingShift);
}

SharedScheduler* createScheduler(std::size_t count)
{
    // A count of 0 is taken as 1.
    return OSKAN_NEW SharedScheduler(std::max<std::size_t>(1, std::min(count, kMaximumThreads)));
}

} // namespace

ControllerImpl::ControllerImpl(std::size_t count)
    : m_context(tbb::task_group_context::isolated),
      m_root(nullptr),
      m_cancellations(0),
      m_cancellations_reset(0),
      m_thread_count(count)
{
    initializeScheduler(count);
    m_root = OSKAN_NEW FrameGroup(*this);
}

ControllerImpl::~ControllerImpl()
{
    // The root may go only when its attached count is 0, because a thread finishing a frame still
    // lowers that count.
    if (m_root != nullptr)
        waitForFrames();
    OSKAN_DELETE(m_root);
}

void ControllerImpl::cancelProcess()
{
    beginCancellation();
    endCancellation();
}

void ControllerImpl::beginCancellation()
{
    m_cancellations.fetch_add(kOnePending, std::memory_order_seq_cst);
}

// The context is cancelled before the cancellation counts as ended, so that a reset that saw it
// ended cancels the context again if its reset came last.
void ControllerImpl::endCancellation()
{
    m_context.cancel_group_execution();
    // The unsigned sum wraps, so one atomic step moves a cancellation from pending to ended: 2^48
    // + 3 becomes 4. The number begun is 4 before and after, so no reader sees it dip.
    m_cancellations.fetch_add(1 - kOnePending, std::memory_order_seq_cst);
}

void ControllerImpl::resetIfCancelled()
{
    if (isCancelled())
        resetCancellation(settledCancellations());
}

bool ControllerImpl::isCancelled() const
{
    // With 4 begun and 3 at the last reset the group counts as cancelled, even before the fourth
    // has ended.
    return cancellationCount() != m_cancellations_reset.load(std::memory_order_seq_cst);
}

std::uint64_t ControllerImpl::cancellationCount() const
{
    return begun(m_cancellations.load(std::memory_order_seq_cst));
}

std::uint64_t ControllerImpl::settledCancellations() const
{
    for (;;)
    {
        const std::uint64_t cancellations = m_cancellations.load(std::memory_order_seq_cst);
        // No pending bits are set here, so the whole word is the ended count.
        if (cancellations < kOnePending)
            return cancellations;
        std::this_thread::yield();
    }
}

// A cancellation begun after `cancellationsSeen` keeps the group cancelled: the context is
// cancelled again in case that cancellation cancelled it before this reset.
void ControllerImpl::resetCancellation(std::uint64_t cancellationsSeen)
{
    m_cancellations_reset.store(cancellationsSeen, std::memory_order_seq_cst);
    m_context.reset();
    if (cancellationCount() != cancellationsSeen)
        m_context.cancel_group_execution();
}

FrameGroup* ControllerImpl::root()
{
    return m_root;
}

std::int32_t ControllerImpl::referenceCount() const
{
    return 1 + m_root->attached().value();
}

void ControllerImpl::startFrame(Controller& controller)
{
    m_root->setController(controller);
    // Raised before the handover, since a worker may finish the frame and lower the count before
    // the call below returns.
    m_root->attached().raise();
    try
    {
        scheduler().startFrame(*m_root);
    }
    catch (...)
    {
        // The scheduler throws only after taking the frame back out of the queue, so no other
        // thread will lower the count for it.
        m_root->attached().lower();
        throw;
    }
}

bool ControllerImpl::runWaitingFrame()
{
    SharedScheduler* scheduler = s_task_scheduler_init.load(std::memory_order_acquire);
    if (scheduler == nullptr || !scheduler->takeFrame(*m_root))
        return false;
    m_root->runClaimedFrame();
    return true;
}

void ControllerImpl::waitForFrames()
{
    while (runWaitingFrame())
    {}
    // The queue holds none of this controller's frames now; those left were taken by other
    // threads.
    m_root->attached().waitUntilAtMost(0);
}

bool ControllerImpl::frameOnThisThread() const
{
    return ThreadWalks::find(*this, ThreadWalks::eFrame) != nullptr;
}

std::int32_t ControllerImpl::walksElsewhere() const
{
    return m_root->walks().value() - ThreadWalks::walksOf(*this);
}

void ControllerImpl::waitForWalksElsewhere()
{
    // The calling thread's own walks stay in the limit; waiting for 0 from inside a walk would
    // never end.
    m_root->walks().waitUntilAtMost(ThreadWalks::walksOf(*this));
}

void ControllerImpl::runLoop(void (*loop)(void*), void* context)
{
    scheduler().runLoop(loop, context);
}

bool ControllerImpl::initializeScheduler(std::size_t count)
{
    std::lock_guard<std::recursive_mutex> lock(s_scheduler_mutex);
    // Tested under the mutex, so controllers built at the same time create one scheduler between
    // them.
    if (s_task_scheduler_init.load(std::memory_order_acquire) == nullptr)
        s_task_scheduler_init.store(createScheduler(count), std::memory_order_release);
    return true;
}

void ControllerImpl::terminateScheduler()
{
    // The exchange hands the pointer to one caller only, so a second call finds null and returns.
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

SharedScheduler& ControllerImpl::scheduler()
{
    SharedScheduler* scheduler = s_task_scheduler_init.load(std::memory_order_acquire);
    if (scheduler == nullptr)
    {
        initializeScheduler(m_thread_count);
        // Read again because another thread may have created the scheduler first, with its own
        // count.
        scheduler = s_task_scheduler_init.load(std::memory_order_acquire);
    }
    return *scheduler;
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
