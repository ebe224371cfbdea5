#pragma once

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/controllers/WalkStack.h>

#include <oskan/core/ExceptionBase.h>
#include <oskan/core/OskanAllocator.h>
#include <oskan/core/ThreadID.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

namespace Oskan {
namespace DataFlow {

class Node;

namespace internal {
class ControllerImpl;
}

// Processes a graph of nodes, pulling from a sink node: synchronously on the calling thread
// (process) or as frames on the shared scheduler (processAsync, then wait). Every operation the
// library calls on a controller is virtual, so a host may derive its own controller class.
class OSKAN_DATA_FLOW_EXPORT Controller
{
public:
    enum teControllerStatus : std::int32_t
    {
        eStopped = 0,
        eRunning = 1,
        eCancelled = 2
    };

    // Asked for every node just before it is processed; false vetoes the node and stops the run.
    typedef bool (*ProcessingCallback)(Node*);
    // Called at the end of every asynchronous frame that ran; the result is ignored.
    typedef bool (*CompletedCallback)(void*);

    using NodeList = std::vector<Node*, OskanAllocator<Node*>>;
    using CallbackSet =
        std::set<ProcessingCallback, std::less<ProcessingCallback>, OskanAllocator<ProcessingCallback>>;

    Controller();
    // A copy shares the graph, the callbacks and the stored exception, but gets a scheduler
    // state, a lock and a walk stack of its own. It has no frame, so it is eStopped where the
    // source is eRunning; a copy of a cancelled controller is cancelled, its own group too. The
    // target of an assignment keeps its status while frames of its own are attached.
    Controller(const Controller& other);
    Controller& operator=(const Controller& other);

    // The virtual operations, in this order.
    // Waits for this controller's frames still attached (running those no thread has started,
    // unless the group is cancelled) before anything is released; never for other controllers'
    // work. A derived controller whose frames use its own members or overrides waits for them
    // in its own destructor first (wait), since its part is gone by the time this one runs.
    // Destroying a controller from inside one of its own frames is not allowed: the destructor
    // would wait for the frame that runs it.
    virtual ~Controller();
    virtual bool addNode(Node* node);
    virtual bool removeNode(Node* node);
    virtual bool removeAllNodes();
    // The listed nodes that have an output or an input without a link, in list order.
    virtual NodeList findUnconnectedNodes();
    virtual void process();
    // Starts a frame. When starting it fails (std::bad_alloc from the scheduler or oneTBB, or
    // "Enforce new_task != NULL"), the exception passes on and the status is as it was before.
    virtual void processAsync();
    virtual void cancelProcess();
    virtual void notifyOfCompletion();
    // The thread-count setting (getNumberOfThreads), not the scheduler's thread count.
    virtual std::size_t threadsAvailable();
    virtual void stop();
    virtual bool registerProcessingCompletedCallback(CompletedCallback callback, void* data);
    // Stops the controller and flushes every listed node. Refused (false, nothing flushed) when
    // stop() left the status other than eStopped, and while a walk of this controller is in
    // progress on another thread (a frame, or a synchronous run).
    virtual bool flushGraph();
    // While the status is eRunning, polls: each round ends polling if the group is cancelled,
    // returns false if the summed intervals exceed `timeout`, calls sleep(interval) and ends
    // polling once the status is no longer eRunning. A negative `timeout` returns false at once;
    // an `interval` of 0 with a `timeout` of 0 or more polls until the run ends. Then waits for
    // every frame of this controller (running those no thread has started; a frame started while
    // the group was cancelled never runs) and, if the group is cancelled, waits for this
    // controller's walks on other threads, flushes the graph and resets the group: a refused
    // flush throws "bGraphFlushed" and leaves the group cancelled. Returns true. A thread that
    // runs a walk itself (a node that waits for another controller) runs that controller's
    // waiting frames while it polls, since a scheduler thread may be waiting for a node it holds.
    // Called from a thread that runs one of this controller's frames, wait would wait for
    // itself: it throws "wait inside a frame of its own controller" instead.
    virtual bool wait(double timeout, double interval);
    // Sleeps the calling thread; a duration of 0 or less yields the processor once.
    virtual void sleep(double seconds);
    virtual void processFrameFunction();
    virtual bool registerProcessingCallback(ProcessingCallback callback);
    virtual bool removeProcessingCallback(ProcessingCallback callback);

protected:
    virtual bool makeCallbacks(Node* node);

public:
    NodeList::iterator nodesBegin();
    NodeList::iterator nodesEnd();
    NodeList::const_iterator nodesBegin() const;
    NodeList::const_iterator nodesEnd() const;
    void setSinkNode(Node* node);
    Node* getSinkNode() const;

    teControllerStatus controllerStatus() const;
    // Takes ownership of an exception made with the core allocation; null empties the store.
    // When memory runs out for the store's bookkeeping, the exception is released, the store and
    // the status stay as they were and std::bad_alloc passes on.
    void saveException(ExceptionBase* exception);
    boost::shared_ptr<ExceptionBase> getException() const;
    void setSingleThreadMode(bool singleThread);
    internal::ControllerImpl* getImpl();

    // Runs the node's range as slices on the shared scheduler, in this controller's group.
    void processSlices(Node* node);

    // Process-wide settings.
    static bool setNumberOfThreads(std::size_t count);
    static std::size_t getNumberOfThreads();
    static bool setMinimumGrainSize(std::size_t grain);
    static std::size_t getMinimumGrainSize();

protected:
    // Processes `node` after the producers it needs, depth first. The path is kept on an
    // explicit stack, so long chains do not grow the call stack; a not-ready node met again on
    // its own path is a cycle of links and throws.
    void processRecursive(Node* node);
    // After a cancellation: flushes the graph and resets the cancellation group.
    void resetIfCancelled();
    static bool initializeScheduler(std::size_t count);
    static void terminateScheduler();

    static std::size_t s_number_of_threads;
    static bool s_number_of_threads_set;
    static std::size_t s_minimum_grain_size;

private:
    friend class processSliceHelper;

    // Stores an exception already held by a shared pointer (empty empties the store) and, for
    // an exception, stops the controller. Allocates nothing, so a failing frame or slice can
    // always leave its failure.
    void storeException(const boost::shared_ptr<ExceptionBase>& exception) noexcept;
    Node* checkedSink() const;
    void setStatus(teControllerStatus status);
    void walk(Node* start, WalkStack::Steps& steps);
    bool visit(Node* node, WalkStack::Steps& steps);
    Node* nextProducer(WalkStack::Step& step) const;
    void processReadyNode(Node* node, std::uint32_t completed);
    static void pushStep(WalkStack::Steps& steps, Node* node, std::uint32_t completedProcessings);
    static void popStep(WalkStack::Steps& steps);
    static void clearWalkMarks(WalkStack::Steps& steps);
    bool refusesLoopOfARunLeftCancelled();
    teControllerStatus statusOfACopyOf(const Controller& other) const;
    void takeStatusOf(const Controller& other);
    bool pollWhileRunning(double timeout, double interval);
    void flushAfterCancellation();
    // Stores the exception in flight; with `keepStored`, only if none is stored yet. Sets the
    // status to eStopped in every case, and never throws.
    void storeCurrentFailure(bool keepStored) noexcept;
    // What a frame lets escape: stored as the frame's failure unless it stored one itself.
    void storeFrameFailure() noexcept;
    friend class ProcessFrameTask;

    NodeList m_nodes;
    Node* m_sink_node;
    CallbackSet m_processing_callbacks;
    CompletedCallback m_completed_callback;
    void* m_completed_callback_data;
    std::atomic<teControllerStatus> m_status;
    internal::ControllerImpl* m_impl;
    mutable std::recursive_mutex m_mutex;
    boost::shared_ptr<ExceptionBase> m_exception;
    bool m_single_thread_mode;
    ThreadID m_thread_id;
    // Reused by one walk at a time, so that a warm walk allocates nothing per node.
    WalkStack m_walk_stack;
};

} // namespace DataFlow
} // namespace Oskan
