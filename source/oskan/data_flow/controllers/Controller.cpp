#include <oskan/data_flow/controllers/Controller.h>

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/controllers/GraphWalk.h>
#include <oskan/data_flow/controllers/ProcessFrameTask.h>
#include <oskan/data_flow/controllers/ProcessSliceHelper.h>
#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/nodes/Node.h>
#include <oskan/data_flow/private/ControllerState.h>
#include <oskan/data_flow/private/ExceptionCopy.h>
#include <oskan/data_flow/private/FrameGroup.h>
#include <oskan/data_flow/private/ProcessingWalk.h>
#include <oskan/data_flow/private/ThreadWalks.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/AllocationSite.h>
#include <oskan/core/Check.h>
#include <oskan/core/OskanDeleter.h>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace Oskan {
namespace DataFlow {

namespace {

// A node with an output or an input without a link.
bool hasLooseEnd(const Node& node)
{
    for (std::size_t i = 0; i < node.numberOfOutputs(); ++i)
        if (node.output(i)->connectedInput() == nullptr)
            return true;
    for (std::size_t i = 0; i < node.numberOfInputs(); ++i)
        if (node.input(i)->connectedOutput() == nullptr)
            return true;
    return false;
}

const char* const kLeftCancelled =
    "the controller was left cancelled by an earlier failed slice or cancelProcess; call wait() before processing again";

// An interval that is not a finite number, or a NaN timeout, bounds nothing: polling takes it as a
// negative timeout, which answers false in the first round without sleeping.
double boundedTimeout(double timeout, double interval)
{
    return std::isfinite(interval) && !std::isnan(timeout) ? timeout : -1.0;
}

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
    runFramesHere();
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
    runFramesHere();
}

// The scheduler state runs this controller's frames, and no other's, for its whole life.
void Controller::runFramesHere() noexcept
{
    m_impl->frames().setRunner(
        [](void* controller) noexcept { ProcessFrameTask{*static_cast<Controller*>(controller)}(); }, this);
    m_impl->frames().setDropNotice(
        [](void* controller) noexcept { static_cast<Controller*>(controller)->notifyOfDroppedFrame(); });
}

void Controller::notifyOfDroppedFrame() noexcept
{
    const internal::ControllerState& state = m_impl->state();
    if (state.droppedFrameCallback == nullptr)
        return;
    try
    {
        state.droppedFrameCallback(state.droppedFrameCallbackData);
    }
    catch (...)
    {
        storeCurrentFailure(true);
    }
}

Controller& Controller::operator=(const Controller& other)
{
    if (this == &other)
        return *this;
    // This controller's frames read the fields replaced below: they end first, as in the destructor.
    refuseWaitInOwnFrame();
    m_impl->waitForFrames();
    // Both containers are copied before anything changes, so that running out of memory leaves
    // this controller as it was.
    NodeList nodes(OSKAN_ALLOCATING(other.m_nodes));
    CallbackSet callbacks(OSKAN_ALLOCATING(other.m_processing_callbacks));
    m_nodes.swap(nodes);
    m_sink_node = other.m_sink_node;
    m_processing_callbacks.swap(callbacks);
    m_completed_callback = other.m_completed_callback;
    m_completed_callback_data = other.m_completed_callback_data;
    setStatus(statusOfACopyOf(other));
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

// A copy has no frame: where the source runs, the copy is stopped. Its group is its own and not
// cancelled, so a copy of a cancelled controller is cancelled in status only.
Controller::teControllerStatus Controller::statusOfACopyOf(const Controller& other) const
{
    const teControllerStatus status = other.controllerStatus();
    return status == eRunning ? eStopped : status;
}

// Edits wait for a stopped controller with nothing of it in progress: a frame stops the
// controller before it has ended (a veto, a stored failure, the end of the walk before the
// completion callback), and two frames may run at once.
bool Controller::refusesEdits() const
{
    return controllerStatus() != eStopped || m_impl->workInProgress();
}

// The node list and the sink.

bool Controller::addNode(Node* node)
{
    // A refusal comes first: it never throws.
    if (refusesEdits())
        return false;
    OSKAN_ENFORCE(node != NULL);
    OSKAN_ALLOCATING(m_nodes.push_back(node));
    node->setController(*this);
    return true;
}

bool Controller::removeNode(Node* node)
{
    if (refusesEdits())
        return false;
    const NodeList::iterator entry = std::find(m_nodes.begin(), m_nodes.end(), node);
    if (entry == m_nodes.end())
        return false;
    m_nodes.erase(entry);
    return true;
}

bool Controller::removeAllNodes()
{
    if (refusesEdits())
        return false;
    m_nodes.clear();
    return true;
}

Controller::NodeList Controller::findUnconnectedNodes()
{
    NodeList unconnected;
    for (Node* node : m_nodes)
    {
        if (hasLooseEnd(*node))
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
    if (refusesEdits())
        return false;
    // Every later walk would call it.
    OSKAN_ENFORCE(callback != NULL);
    return OSKAN_ALLOCATING(m_processing_callbacks.insert(callback)).second;
}

bool Controller::removeProcessingCallback(ProcessingCallback callback)
{
    if (refusesEdits())
        return false;
    return m_processing_callbacks.erase(callback) > 0;
}

bool Controller::registerProcessingCompletedCallback(CompletedCallback callback, void* data)
{
    if (refusesEdits())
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
    m_impl->state().cancellation.begin();
    setStatus(eCancelled);
    m_impl->state().cancellation.end();
}

void Controller::saveException(ExceptionBase* exception)
{
    // The exception stored already keeps its one owner: a second owner would release it twice.
    // Should the count record fail, the pointer's constructor releases the exception and the
    // store stays as it was.
    boost::shared_ptr<ExceptionBase> owner;
    if (exception != nullptr)
    {
        owner = getException();
        if (owner.get() != exception)
            OSKAN_ALLOCATING(owner.reset(exception, OskanDeleter<ExceptionBase>(), OskanAllocator<ExceptionBase>()));
    }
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

bool Controller::setMaximumThreads(std::size_t cap)
{
    return internal::ControllerImpl::setThreadCap(cap);
}

std::size_t Controller::getMaximumThreads()
{
    return internal::ControllerImpl::threadCap();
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
    const internal::ThreadWalks::Record walk(m_impl->frames(), internal::ThreadWalks::eWalk);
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
    WalkStack::Lease lease(m_impl->state().walkStack);
    GraphWalk(*this).run(node, lease.steps());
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
    runLoop(range.indexCount, grain, processSliceHelper(node, *this));
}

// A parallel loop over [0, indexCount) in this controller's group, in the arena where the calling
// thread's loops belong. The calling thread works only on this loop's pieces while it waits.
template <class Body>
void Controller::runLoop(std::size_t indexCount, std::size_t grain, const Body& body)
{
    tbb::task_group_context& context = m_impl->m_context;
    auto loop = [&] {
        tbb::this_task_arena::isolate([&] {
            tbb::affinity_partitioner partitioner;
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, indexCount, grain), body, partitioner, context);
        });
    };
    m_impl->runLoop([](void* call) { (*static_cast<decltype(loop)*>(call))(); }, &loop);
}

// A walk on this thread that began while the group was still cancelled from before (a failed
// slice, or a cancellation that no wait has cleared), with no cancellation since, would run no
// slice here and publish results that were never computed. Such a loop stores a failure instead,
// unless one is stored already; a cancellation during the run is the host's own and stores nothing.
bool Controller::refusesLoopOfARunLeftCancelled()
{
    const internal::CancellationGroup& cancellation = m_impl->state().cancellation;
    if (!cancellation.isCancelled())
        return false;
    const internal::ThreadWalks::Record* walk =
        internal::ThreadWalks::find(m_impl->frames(), internal::ThreadWalks::eWalk);
    if (walk == nullptr || !cancellation.leftCancelledSince(walk->start()))
        return false;
    const boost::shared_ptr<ExceptionBase> failure = storableForeignFailure(__FILE__, __LINE__, kLeftCancelled);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_exception)
        storeException(failure);
    return true;
}

Controller* Controller::processingController(const Node* node) noexcept
{
    return ProcessingWalk::controllerProcessing(node);
}

bool Controller::flushGraph()
{
    return stopAndFlush(m_nodes);
}

bool Controller::flushNodes(const NodeList& nodes)
{
    return controllerStatus() != eRunning && stopAndFlush(nodes);
}

// The stop comes first, also when the flush is then refused.
bool Controller::stopAndFlush(const NodeList& nodes)
{
    stop();
    if (controllerStatus() != eStopped || m_impl->walksElsewhere() > 0)
        return false;
    for (Node* node : nodes)
        node->flush();
    return true;
}

bool Controller::acceptsEdits() const
{
    return !refusesEdits();
}

bool Controller::registerFrameDroppedCallback(CompletedCallback callback, void* data)
{
    if (refusesEdits())
        return false;
    internal::ControllerState& state = m_impl->state();
    state.droppedFrameCallback = callback;
    state.droppedFrameCallbackData = data;
    return true;
}

// Asynchronous processing.

void Controller::processAsync()
{
    const internal::FrameGroup* const root = m_impl->m_root;
    OSKAN_ENFORCE(root != NULL);
    saveException(nullptr);
    const teControllerStatus before = controllerStatus();
    setStatus(eRunning);
    try
    {
        m_impl->startFrame();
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
    const internal::ThreadWalks::Record walk(m_impl->frames(), internal::ThreadWalks::eWalk);
    markFrameRunning();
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

// A frame marks the controller running, but never over a cancellation: a thread takes a frame
// only while the group is not cancelled, so eCancelled here comes from a cancelProcess after that,
// which the walk then sees at its next input. Called by the host directly, it marks it running.
void Controller::markFrameRunning()
{
    if (!m_impl->frameOnThisThread())
    {
        setStatus(eRunning);
        return;
    }
    teControllerStatus status = controllerStatus();
    while (status != eCancelled && !m_status.compare_exchange_weak(status, eRunning, std::memory_order_relaxed))
    {}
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
    refuseWaitInOwnFrame();
    const double bound = boundedTimeout(timeout, interval);
    double slept = 0.0;
    if (controllerStatus() == eRunning && !pollWhileRunning(bound, interval, slept))
        return false;
    m_impl->waitForFrames();
    if (!m_impl->state().cancellation.isCancelled())
        return true;
    if (!pollWhileWalksElsewhere(bound, interval, slept))
        return false;
    flushAfterCancellation();
    return true;
}

void Controller::refuseWaitInOwnFrame() const
{
    OSKAN_CHECK_TEXT(!m_impl->frameOnThisThread(), "wait inside a frame of its own controller");
}

// False when the summed intervals exceeded the timeout while the run went on.
bool Controller::pollWhileRunning(double timeout, double interval, double& slept)
{
    // A thread inside a walk may hold a node's lock that a scheduler thread waits for, so it does
    // not leave this controller's frames to the scheduler alone.
    const bool runFramesHere = internal::ThreadWalks::any();
    while (!m_impl->state().cancellation.isCancelled())
    {
        if (runFramesHere && slept <= timeout)
            m_impl->runWaitingFrame();
        if (!sleepOneRound(timeout, interval, slept))
            return false;
        if (controllerStatus() != eRunning)
            break;
    }
    return true;
}

// The flush after a cancellation waits for this controller's walks on other threads (synchronous
// runs), within the same timeout: such a walk may wait for a node's lock that the waiting thread
// holds. False when the timeout ran out; the group then stays cancelled for a later wait.
bool Controller::pollWhileWalksElsewhere(double timeout, double interval, double& slept)
{
    while (m_impl->walksElsewhere() > 0)
    {
        if (!sleepOneRound(timeout, interval, slept))
            return false;
    }
    return true;
}

// One round of polling: false once the summed intervals exceed the timeout, otherwise sleeps.
bool Controller::sleepOneRound(double timeout, double interval, double& slept)
{
    if (slept > timeout)
        return false;
    sleep(interval);
    slept += interval;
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
    if (m_impl->state().cancellation.isCancelled())
        flushAfterCancellation();
}

// Flushes the graph and resets the group; a refused flush leaves the group cancelled and throws.
// A thread that comes while another cleans up waits for that clean-up and takes its outcome; one
// whose turn comes after another's clean-up has reset the group flushes nothing.
void Controller::flushAfterCancellation()
{
    internal::CancellationGroup& cancellation = m_impl->state().cancellation;
    const bool bGraphFlushed = m_impl->state().cleanUpTurn.take(
        [&] { return !cancellation.isCancelled() || cancellation.cleanUp([this] { return flushGraph(); }); });
    OSKAN_CHECK(bGraphFlushed);
}

} // namespace DataFlow
} // namespace Oskan
