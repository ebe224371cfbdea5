#include <oskan/data_flow/controllers/Controller.h>

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/controllers/ExceptionCopy.h>
#include <oskan/data_flow/controllers/ProcessFrameTask.h>
#include <oskan/data_flow/controllers/ProcessSliceHelper.h>
#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/internal/ThreadWalks.h>
#include <oskan/data_flow/nodes/Node.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/AllocationSite.h>
#include <oskan/core/Check.h>
#include <oskan/core/OskanDeleter.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Oskan {
namespace DataFlow {

namespace {

const char* const kLeftCancelled =
    "the controller was left cancelled by an earlier failed slice or cancelProcess; call wait() before processing again";

} // namespace

// s_number_of_threads is defined with the library's load-time state.
bool Controller::s_number_of_threads_set = false;
std::size_t Controller::s_minimum_grain_size = 1;

// Construction, destruction and copying.

Controller::Controller()
    : m_sink_node(nullptr),
      m_completed_callback(nullptr),
      m_completed_callback_data(nullptr),
      m_status(eStopped),
      m_impl(nullptr),
      m_single_thread_mode(false)
{
    m_impl = OSKAN_NEW internal::ControllerImpl(s_number_of_threads);
}

Controller::Controller(const Controller& other)
    : m_nodes(OSKAN_ALLOCATING(other.m_nodes)),
      m_sink_node(other.m_sink_node),
      m_processing_callbacks(OSKAN_ALLOCATING(other.m_processing_callbacks)),
      m_completed_callback(other.m_completed_callback),
      m_completed_callback_data(other.m_completed_callback_data),
      m_status(statusOfACopyOf(other)),
      m_impl(nullptr),
      m_exception(other.getException()),
      m_single_thread_mode(other.m_single_thread_mode),
      m_thread_id(other.m_thread_id)
{
    m_impl = OSKAN_NEW internal::ControllerImpl(s_number_of_threads);
    if (controllerStatus() == eCancelled)
        m_impl->cancelProcess();
}

Controller& Controller::operator=(const Controller& other)
{
    // Both containers are copied before anything changes, so that running out of memory leaves
    // this controller as it was.
    NodeList nodes(OSKAN_ALLOCATING(other.m_nodes));
    CallbackSet callbacks(OSKAN_ALLOCATING(other.m_processing_callbacks));
    m_nodes.swap(nodes);
    m_sink_node = other.m_sink_node;
    m_processing_callbacks.swap(callbacks);
    m_completed_callback = other.m_completed_callback;
    m_completed_callback_data = other.m_completed_callback_data;
    takeStatusOf(other);
    m_exception = other.getException();
    m_single_thread_mode = other.m_single_thread_mode;
    m_thread_id = other.m_thread_id;
    return *this;
}

Controller::~Controller()
{
    m_impl->waitForFrames();
    OSKAN_DELETE(m_impl);
}

// A copy has no frame: where the source runs, the copy is stopped.
Controller::teControllerStatus Controller::statusOfACopyOf(const Controller& other) const
{
    const teControllerStatus status = other.controllerStatus();
    return status == eRunning ? eStopped : status;
}

void Controller::takeStatusOf(const Controller& other)
{
    if (this == &other || m_impl->referenceCount() > 1)
        return;
    setStatus(statusOfACopyOf(other));
    if (controllerStatus() == eCancelled)
        m_impl->cancelProcess();
}

// The node list and the sink.

bool Controller::addNode(Node* node)
{
    // A refusal comes first: it never throws.
    if (controllerStatus() != eStopped)
        return false;
    OSKAN_ENFORCE(node != NULL);
    OSKAN_ALLOCATING(m_nodes.push_back(node));
    node->setController(*this);
    return true;
}

bool Controller::removeNode(Node* node)
{
    if (controllerStatus() != eStopped)
        return false;
    const NodeList::iterator entry = std::find(m_nodes.begin(), m_nodes.end(), node);
    if (entry == m_nodes.end())
        return false;
    m_nodes.erase(entry);
    return true;
}

bool Controller::removeAllNodes()
{
    if (controllerStatus() != eStopped)
        return false;
    m_nodes.clear();
    return true;
}

Controller::NodeList Controller::findUnconnectedNodes()
{
    NodeList unconnected;
    for (Node* node : m_nodes)
    {
        const bool unlinkedOutput =
            std::any_of(node->aOutputs_.begin(), node->aOutputs_.end(),
                        [](const OutputConnector* output) { return output->connectedInput() == nullptr; });
        const bool unlinked = unlinkedOutput || std::any_of(node->aInputs_.begin(), node->aInputs_.end(),
                                                            [](const InputConnector* input) {
                                                                return input->connectedOutput() == nullptr;
                                                            });
        if (unlinked)
            OSKAN_ALLOCATING(unconnected.push_back(node));
    }
    return unconnected;
}

Controller::NodeList::iterator Controller::nodesBegin()
{
    return m_nodes.begin();
}

Controller::NodeList::iterator Controller::nodesEnd()
{
    return m_nodes.end();
}

Controller::NodeList::const_iterator Controller::nodesBegin() const
{
    return m_nodes.begin();
}

Controller::NodeList::const_iterator Controller::nodesEnd() const
{
    return m_nodes.end();
}

void Controller::setSinkNode(Node* node)
{
    m_sink_node = node;
}

Node* Controller::getSinkNode() const
{
    return m_sink_node;
}

// Callbacks.

bool Controller::registerProcessingCallback(ProcessingCallback callback)
{
    if (controllerStatus() != eStopped)
        return false;
    // Every later walk would call it.
    OSKAN_ENFORCE(callback != NULL);
    return OSKAN_ALLOCATING(m_processing_callbacks.insert(callback)).second;
}

bool Controller::removeProcessingCallback(ProcessingCallback callback)
{
    if (controllerStatus() != eStopped)
        return false;
    return m_processing_callbacks.erase(callback) > 0;
}

bool Controller::registerProcessingCompletedCallback(CompletedCallback callback, void* data)
{
    if (controllerStatus() != eStopped)
        return false;
    m_completed_callback = callback;
    m_completed_callback_data = data;
    return true;
}

bool Controller::makeCallbacks(Node* node)
{
    // The set is ordered by ascending address.
    for (ProcessingCallback callback : m_processing_callbacks)
    {
        if (!callback(node))
            return false;
    }
    return true;
}

// Status, exception store and settings.

Controller::teControllerStatus Controller::controllerStatus() const
{
    return m_status.load(std::memory_order_relaxed);
}

void Controller::setStatus(teControllerStatus status)
{
    m_status.store(status, std::memory_order_relaxed);
}

void Controller::stop()
{
    setStatus(eStopped);
}

// The cancellation begins before the status changes, so that a flush that the new status
// refuses always sees that a cancellation came (flushAfterCancellation).
void Controller::cancelProcess()
{
    m_impl->beginCancellation();
    setStatus(eCancelled);
    m_impl->endCancellation();
}

void Controller::saveException(ExceptionBase* exception)
{
    // Should the count record fail, the pointer's constructor releases the exception and the
    // store stays as it was.
    boost::shared_ptr<ExceptionBase> owner;
    if (exception != nullptr)
        OSKAN_ALLOCATING(owner.reset(exception, OskanDeleter<ExceptionBase>(), OskanAllocator<ExceptionBase>()));
    storeException(owner);
}

void Controller::storeException(const boost::shared_ptr<ExceptionBase>& exception) noexcept
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_exception = exception;
    }
    if (exception)
        setStatus(eStopped);
}

// Failing slices may store an exception while this reads it, so the read takes the lock.
boost::shared_ptr<ExceptionBase> Controller::getException() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_exception;
}

void Controller::setSingleThreadMode(bool singleThread)
{
    m_single_thread_mode = singleThread;
}

internal::ControllerImpl* Controller::getImpl()
{
    return m_impl;
}

std::size_t Controller::threadsAvailable()
{
    return s_number_of_threads;
}

bool Controller::setNumberOfThreads(std::size_t count)
{
    s_number_of_threads = count;
    s_number_of_threads_set = true;
    return true;
}

std::size_t Controller::getNumberOfThreads()
{
    return s_number_of_threads;
}

bool Controller::setMinimumGrainSize(std::size_t grain)
{
    s_minimum_grain_size = grain;
    return true;
}

std::size_t Controller::getMinimumGrainSize()
{
    return s_minimum_grain_size;
}

bool Controller::initializeScheduler(std::size_t count)
{
    return internal::ControllerImpl::initializeScheduler(count);
}

void Controller::terminateScheduler()
{
    internal::ControllerImpl::terminateScheduler();
}

// Synchronous processing.

Node* Controller::checkedSink() const
{
    Node* pSink = m_sink_node;
    OSKAN_CHECK(pSink);
    return pSink;
}

void Controller::process()
{
    internal::ThreadWalks::Record walk(*m_impl, internal::ThreadWalks::eWalk);
    setStatus(eRunning);
    try
    {
        processRecursive(checkedSink());
    }
    catch (...)
    {
        stop();
        throw;
    }
    stop();
}

void Controller::processRecursive(Node* node)
{
    WalkStack::Lease lease(m_walk_stack);
    walk(node, lease.steps());
}

// The walk keeps one step per node whose producers it is following. A node is processed when
// its step is popped (all its inputs followed), or at once when it is ready on arrival. Every
// arrival goes through the one call of visit below, so that it is inlined into the loop.
void Controller::walk(Node* start, WalkStack::Steps& steps)
{
    try
    {
        Node* arriving = start;
        for (;;)
        {
            if (arriving != nullptr)
                visit(arriving, steps);
            if (steps.empty())
                return;
            arriving = nextProducer(steps.back());
            if (arriving != nullptr)
                continue;
            Node* node = steps.back().node;
            const std::uint32_t completed = steps.back().completedProcessings;
            popStep(steps);
            if (node->isReady())
                processReadyNode(node, completed);
        }
    }
    catch (...)
    {
        clearWalkMarks(steps);
        throw;
    }
}

// Arrival at a node: true when its producers must be followed (a step was pushed).
inline bool Controller::visit(Node* node, WalkStack::Steps& steps)
{
    if (node->iProcessing_.load(std::memory_order_relaxed) > 0)
    {
        // Processed by another walk: wait until it is done, then go on without it.
        node->mutex_.lock();
        node->mutex_.unlock();
        return false;
    }
    const std::uint32_t completed = node->uCompletedProcessings_.load(std::memory_order_relaxed);
    if (node->isReady())
    {
        processReadyNode(node, completed);
        return false;
    }
    pushStep(steps, node, completed);
    return true;
}

// The producer to visit next for the node of `step`, or null when following its inputs ends.
inline Node* Controller::nextProducer(WalkStack::Step& step) const
{
    Node* node = step.node;
    while (step.nextInput < node->aInputs_.size())
    {
        if (controllerStatus() != eRunning)
            return nullptr;
        OutputConnector* producerOutput = node->aInputs_[step.nextInput++]->connectedOutput();
        OSKAN_CHECK(producerOutput);
        if (producerOutput->hasData())
            continue;
        Node* producer = producerOutput->node();
        OSKAN_CHECK(producer);
        return producer;
    }
    return nullptr;
}

// `completed` is the node's count of completed processings when this walk found it idle.
void Controller::processReadyNode(Node* node, std::uint32_t completed)
{
    std::lock_guard<NodeMutex> lock(node->mutex_);
    // Another walk may have processed the node, or failed in it, since this one found it idle.
    if (node->iProcessing_.load(std::memory_order_relaxed) > 0 ||
        node->uCompletedProcessings_.load(std::memory_order_relaxed) != completed)
        return;
    node->iProcessing_.store(1, std::memory_order_relaxed);
    if (makeCallbacks(node))
    {
        node->process();
        node->iProcessing_.store(0, std::memory_order_relaxed);
        node->uCompletedProcessings_.store(completed + 1, std::memory_order_relaxed);
    }
    else
    {
        node->iProcessing_.store(0, std::memory_order_relaxed);
        stop();
    }
}

// Marks the node with the walk's identity (the address of its stack). A node that already
// carries that mark, or that another walk has marked but that is on this walk's path, closes a
// cycle of links along which no output holds data: following it would never end.
inline void Controller::pushStep(WalkStack::Steps& steps, Node* node, std::uint32_t completedProcessings)
{
    const void* const walk = &steps;
    OSKAN_ALLOCATING(steps.push_back(WalkStack::Step{node, 0, false, completedProcessings}));
    const void* mark = nullptr;
    if (node->pWalkMark_.compare_exchange_strong(mark, walk, std::memory_order_relaxed))
    {
        steps.back().marked = true;
        return;
    }
    const bool onPath = mark == walk || std::any_of(steps.begin(), steps.end() - 1,
                                                    [node](const WalkStack::Step& step) { return step.node == node; });
    OSKAN_CHECK_TEXT(!onPath, "Cycle of links: the node is its own producer");
}

inline void Controller::popStep(WalkStack::Steps& steps)
{
    const WalkStack::Step& step = steps.back();
    if (step.marked)
        step.node->pWalkMark_.store(nullptr, std::memory_order_relaxed);
    steps.pop_back();
}

void Controller::clearWalkMarks(WalkStack::Steps& steps)
{
    while (!steps.empty())
        popStep(steps);
}

void Controller::processSlices(Node* node)
{
    OSKAN_ENFORCE(node != NULL);
    const Node::BlockedRange range = node->rangeToProcess();
    if (range.indexCount == 0 || range.unitsPerIndex == 0)
        return;
    if (m_single_thread_mode)
    {
        node->processSlice(0, range.indexCount);
        return;
    }
    if (refusesLoopOfARunLeftCancelled())
        return;
    const std::size_t grain = std::max<std::size_t>(1, s_minimum_grain_size / range.unitsPerIndex);
    m_impl->parallelFor(range.indexCount, grain, processSliceHelper(node, *this));
}

// A walk on this thread that began while the group was still cancelled from before (a failed
// slice, or a cancellation that no wait has cleared), with no cancellation since, would run no
// slice here and publish results that were never computed. Such a loop stores a failure instead,
// unless one is stored already; a cancellation during the run is the host's own and stores nothing.
bool Controller::refusesLoopOfARunLeftCancelled()
{
    if (!m_impl->isCancelled())
        return false;
    const internal::ThreadWalks::Record* walk = internal::ThreadWalks::find(*m_impl, internal::ThreadWalks::eWalk);
    if (walk == nullptr || !walk->startedCancelled() || walk->cancellationsAtStart() != m_impl->cancellationCount())
        return false;
    const boost::shared_ptr<ExceptionBase> failure = storableForeignFailure(__FILE__, __LINE__, kLeftCancelled);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_exception)
        storeException(failure);
    return true;
}

bool Controller::flushGraph()
{
    stop();
    if (controllerStatus() != eStopped || m_impl->walksElsewhere() > 0)
        return false;
    for (Node* node : m_nodes)
        node->flush();
    return true;
}

// Asynchronous processing.

void Controller::processAsync()
{
    const internal::FrameGroup* root = m_impl->root();
    OSKAN_ENFORCE(root != NULL);
    saveException(nullptr);
    const teControllerStatus before = controllerStatus();
    setStatus(eRunning);
    try
    {
        m_impl->startFrame(*this);
    }
    catch (...)
    {
        // No frame was started, so nothing would ever end the run.
        setStatus(before);
        throw;
    }
}

void Controller::processFrameFunction()
{
    internal::ThreadWalks::Record walk(*m_impl, internal::ThreadWalks::eWalk);
    setStatus(eRunning);
    try
    {
        processRecursive(checkedSink());
        stop();
    }
    catch (...)
    {
        storeCurrentFailure(false);
    }
    try
    {
        notifyOfCompletion();
    }
    catch (...)
    {
        storeCurrentFailure(true);
    }
}

void Controller::notifyOfCompletion()
{
    if (m_completed_callback != nullptr)
        m_completed_callback(m_completed_callback_data);
    stop();
}

// Never fails: when memory runs out for the copy, a preallocated failure is stored.
void Controller::storeCurrentFailure(bool keepStored) noexcept
{
    const boost::shared_ptr<ExceptionBase> failure = storableCopyOfCurrentException();
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!keepStored || !m_exception)
            storeException(failure);
    }
    setStatus(eStopped);
}

bool Controller::wait(double timeout, double interval)
{
    OSKAN_CHECK_TEXT(!m_impl->frameOnThisThread(), "wait inside a frame of its own controller");
    if (controllerStatus() == eRunning && !pollWhileRunning(timeout, interval))
        return false;
    m_impl->waitForFrames();
    if (m_impl->isCancelled())
    {
        m_impl->waitForWalksElsewhere();
        flushAfterCancellation();
    }
    return true;
}

// False when the summed intervals exceeded the timeout while the run went on.
bool Controller::pollWhileRunning(double timeout, double interval)
{
    // A thread inside a walk may hold a node's lock that a scheduler thread waits for, so it does
    // not leave this controller's frames to the scheduler alone.
    const bool runFramesHere = internal::ThreadWalks::any();
    double slept = 0.0;
    while (!m_impl->isCancelled())
    {
        if (slept > timeout)
            return false;
        if (runFramesHere)
            m_impl->runWaitingFrame();
        sleep(interval);
        slept += interval;
        if (controllerStatus() != eRunning)
            break;
    }
    return true;
}

void Controller::sleep(double seconds)
{
    using Clock = std::chrono::steady_clock;
    const std::chrono::duration<double> requested(seconds);
    if (!(requested > Clock::duration::zero()))
    {
        std::this_thread::yield();
        return;
    }
    const Clock::duration ticks = requested < Clock::duration::max()
                                      ? std::chrono::duration_cast<Clock::duration>(requested)
                                      : Clock::duration::max();
    std::this_thread::sleep_for(ticks);
}

void Controller::resetIfCancelled()
{
    if (m_impl->isCancelled())
        flushAfterCancellation();
}

// Flushes the graph and resets the group as far as the cancellations seen before the flush. A
// flush refused because a cancellation came meanwhile (it sets the status) is tried again; any
// other refusal throws and leaves the group cancelled.
void Controller::flushAfterCancellation()
{
    for (;;)
    {
        const std::uint64_t seen = m_impl->settledCancellations();
        const bool bGraphFlushed = flushGraph();
        if (bGraphFlushed)
        {
            m_impl->resetCancellation(seen);
            return;
        }
        const bool cancelledMeanwhile = m_impl->settledCancellations() != seen;
        if (!cancelledMeanwhile)
            OSKAN_CHECK(bGraphFlushed);
    }
}

} // namespace DataFlow
} // namespace Oskan
