#include <oskan/data_flow/controllers/Controller.h>

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/controllers/ProcessFrameTask.h>
#include <oskan/data_flow/controllers/ProcessSliceHelper.h>
#include <oskan/data_flow/controllers/ExceptionCopy.h>
#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/nodes/Node.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/Check.h>
#include <oskan/core/OskanDeleter.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Oskan {
namespace DataFlow {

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
    : m_nodes(other.m_nodes),
      m_sink_node(other.m_sink_node),
      m_processing_callbacks(other.m_processing_callbacks),
      m_completed_callback(other.m_completed_callback),
      m_completed_callback_data(other.m_completed_callback_data),
      m_status(other.controllerStatus()),
      m_impl(nullptr),
      m_exception(other.m_exception),
      m_single_thread_mode(other.m_single_thread_mode),
      m_thread_id(other.m_thread_id)
{
    m_impl = OSKAN_NEW internal::ControllerImpl(s_number_of_threads);
}

Controller& Controller::operator=(const Controller& other)
{
    m_nodes = other.m_nodes;
    m_sink_node = other.m_sink_node;
    m_processing_callbacks = other.m_processing_callbacks;
    m_completed_callback = other.m_completed_callback;
    m_completed_callback_data = other.m_completed_callback_data;
    setStatus(other.controllerStatus());
    m_exception = other.m_exception;
    m_single_thread_mode = other.m_single_thread_mode;
    m_thread_id = other.m_thread_id;
    return *this;
}

Controller::~Controller()
{
    OSKAN_DELETE(m_impl);
}

// The node list and the sink.

bool Controller::addNode(Node* node)
{
    if (controllerStatus() != eStopped)
        return false;
    m_nodes.push_back(node);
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
        const bool unlinkedOutput = std::any_of(node->aOutputs_.begin(), node->aOutputs_.end(),
                                                [](const OutputConnector* output) { return output->connectedInput() == nullptr; });
        const bool unlinked = unlinkedOutput ||
                              std::any_of(node->aInputs_.begin(), node->aInputs_.end(),
                                          [](const InputConnector* input) { return input->connectedOutput() == nullptr; });
        if (unlinked)
            unconnected.push_back(node);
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
    return m_processing_callbacks.insert(callback).second;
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

void Controller::cancelProcess()
{
    setStatus(eCancelled);
    m_impl->cancelProcess();
}

void Controller::saveException(ExceptionBase* exception)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (exception == nullptr)
            m_exception.reset();
        else
            m_exception.reset(exception, OskanDeleter<ExceptionBase>(), OskanAllocator<ExceptionBase>());
    }
    if (exception != nullptr)
        setStatus(eStopped);
}

boost::shared_ptr<ExceptionBase> Controller::getException() const
{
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

std::size_t Controller::threadsAvailable() const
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
            popStep(steps);
            if (node->isReady())
                processReadyNode(node);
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
    if (node->isReady())
    {
        processReadyNode(node);
        return false;
    }
    pushStep(steps, node);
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

void Controller::processReadyNode(Node* node)
{
    std::lock_guard<NodeMutex> lock(node->mutex_);
    // Another walk may have processed the node, or failed in it, since it was found ready.
    if (node->iProcessing_.load(std::memory_order_relaxed) > 0 || !node->isReady())
        return;
    node->iProcessing_.store(1, std::memory_order_relaxed);
    if (makeCallbacks(node))
    {
        node->process();
        node->iProcessing_.store(0, std::memory_order_relaxed);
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
inline void Controller::pushStep(WalkStack::Steps& steps, Node* node)
{
    const void* const walk = &steps;
    steps.push_back(WalkStack::Step{node, 0, false});
    const void* mark = nullptr;
    if (node->pWalkMark_.compare_exchange_strong(mark, walk, std::memory_order_relaxed))
    {
        steps.back().marked = true;
        return;
    }
    const bool onPath =
        mark == walk || std::any_of(steps.begin(), steps.end() - 1,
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
    const Node::BlockedRange range = node->rangeToProcess();
    if (range.indexCount == 0 || range.unitsPerIndex == 0)
        return;
    if (m_single_thread_mode)
    {
        node->processSlice(0, range.indexCount);
        return;
    }
    const std::size_t grain = std::max<std::size_t>(1, s_minimum_grain_size / range.unitsPerIndex);
    m_impl->parallelFor(range.indexCount, grain, processSliceHelper(node));
}

bool Controller::flushGraph()
{
    stop();
    if (controllerStatus() != eStopped)
        return false;
    for (Node* node : m_nodes)
        node->flush();
    return true;
}

// Asynchronous processing.

void Controller::processAsync()
{
    tbb::task_group* root = m_impl->root();
    OSKAN_ENFORCE(root != NULL);
    saveException(nullptr);
    setStatus(eRunning);
    m_impl->execute([this, root] {
        tbb::task_handle new_task = root->defer(ProcessFrameTask(*this));
        OSKAN_CHECK_TEXT(new_task != nullptr, "Enforce new_task != NULL");
        // A spawned frame may stay in this thread's queue once it leaves the arena, until some
        // thread waits; an enqueued one always reaches the worker.
        if (internal::ControllerImpl::schedulerHasWorker())
            tbb::this_task_arena::enqueue(std::move(new_task));
        else
            root->run(std::move(new_task));
    });
}

void Controller::processFrameFunction()
{
    setStatus(eRunning);
    try
    {
        processRecursive(checkedSink());
        stop();
    }
    catch (...)
    {
        saveException(copyOfCurrentException());
    }
    notifyOfCompletion();
}

void Controller::notifyOfCompletion()
{
    if (m_completed_callback != nullptr)
        m_completed_callback(m_completed_callback_data);
    stop();
}

bool Controller::wait(double timeout, double interval)
{
    if (mustPoll(timeout, interval) && !pollWhileRunning(timeout, interval))
        return false;
    if (m_impl->waitForFrames())
        flushAfterCancellation();
    return true;
}

// Polls while the run goes on, except where polling could only delay the end of the frames:
// without a worker they run on the waiting thread alone, and with an interval of 0 or less (and
// a timeout of 0 or more) the summed intervals never exceed the timeout, so polling would only
// spin until the frames end. Waiting for them instead lets this thread run a frame that no
// worker has taken. A running status without any frame (a synchronous run on another thread)
// is still polled for.
bool Controller::mustPoll(double timeout, double interval) const
{
    if (!internal::ControllerImpl::schedulerHasWorker())
        return false;
    // Read before the status: a frame stops the controller before it is detached, so a status
    // read afterwards is never that of a frame already detached.
    const bool framesAttached = m_impl->referenceCount() > 1;
    if (controllerStatus() != eRunning)
        return false;
    const bool canTimeOut = interval > 0.0 || timeout < 0.0;
    return canTimeOut || !framesAttached;
}

// False when the summed intervals exceeded the timeout while the run went on.
bool Controller::pollWhileRunning(double timeout, double interval)
{
    double slept = 0.0;
    while (!m_impl->isCancelled())
    {
        if (slept > timeout)
            return false;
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
        return;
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

// Flushes the graph and resets the group; a refused flush leaves the group cancelled (waiting
// on the task group may already have reset it, so it is cancelled again).
void Controller::flushAfterCancellation()
{
    const bool bGraphFlushed = flushGraph();
    if (!bGraphFlushed)
        m_impl->cancelProcess();
    OSKAN_CHECK(bGraphFlushed);
    m_impl->resetIfCancelled();
}

} // namespace DataFlow
} // namespace Oskan
