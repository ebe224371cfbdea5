#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>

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
} // namespace internal

/// Processes a graph of nodes, pulling from a sink node: synchronously on the calling thread
/// (process) or as frames on the shared scheduler (processAsync, then wait). Every operation the
/// library calls on a controller is virtual, so a host may derive its own controller class.
///
/// Each controller has a cancellation group in which its frames and parallel loops run.
/// cancelProcess() cancels it; it then stays cancelled, and no slice of this controller runs,
/// until wait() (or resetIfCancelled) has flushed the graph and reset it: flushGraph() and
/// saveException() do not reset it. A synchronous run that begins while the group is still
/// cancelled so stores a failure at its first loop, saying that wait() must come first.
/// docs/scheduler.md explains how frames and loops run.
///
/// The editing operations (addNode, removeNode, removeAllNodes and the callbacks' registrations)
/// answer false, changing nothing, unless the status is eStopped and nothing of this controller
/// is in progress: no frame attached (its completion callback included) and no walk running. A
/// frame stops the controller before it ends (a veto, a stored failure, the end of its walk), and
/// two frames may run at once, so the status alone does not tell.
class OSKAN_DATA_FLOW_EXPORT Controller
{
public:
    /// The state of the controller's runs.
    enum teControllerStatus : std::int32_t
    {
        eStopped = 0,  ///< No run in progress, or the last one ended, failed or was vetoed.
        eRunning = 1,  ///< A synchronous run or a frame is in progress.
        eCancelled = 2 ///< cancelProcess() was called; stop() or a new run changes it.
    };

    /// Asked for every node just before it is processed, on the thread that walks the graph;
    /// false vetoes the node and stops the run.
    typedef bool (*ProcessingCallback)(Node*);
    /// Called at the end of every asynchronous frame that started (completed, failed or
    /// cancelled), on the frame's thread, with the registered pointer; the result is ignored.
    /// A frame dropped because the group was cancelled before it started gets no call.
    typedef bool (*CompletedCallback)(void*);

    /// The controller's nodes, in the order they were added.
    using NodeList = std::vector<Node*, OskanAllocator<Node*>>;
    /// The processing callbacks, ordered by address.
    using CallbackSet = std::set<ProcessingCallback, std::less<ProcessingCallback>, OskanAllocator<ProcessingCallback>>;

    /// A stopped controller without nodes, sink or callbacks. Its scheduler state is made with the
    /// thread-count setting; the first controller creates the shared scheduler with it.
    Controller();
    /// A copy shares the graph, the callbacks and the stored exception, but gets a fresh scheduler
    /// state (with the walk stack its walks borrow) and a lock of its own. It has no frame, so it
    /// is eStopped where the source is eRunning. A copy of a cancelled controller is eCancelled
    /// until stop(), but its own group is not cancelled: its wait() flushes nothing of the graph
    /// that the source's frames may still be walking.
    Controller(const Controller& other);
    /// Takes over the graph, the callbacks, the status and the stored exception as a copy does,
    /// after waiting for the target's own frames, as the destructor does (their walks read what
    /// is replaced); from inside one of them it throws "wait inside a frame of its own
    /// controller" instead. The target keeps its own scheduler state. Self-assignment changes
    /// nothing.
    Controller& operator=(const Controller& other);

    // The virtual operations, in this order.
    /// Waits for this controller's frames still attached (running those no thread has started,
    /// unless the group is cancelled) before anything is released; never for other controllers'
    /// work. A derived controller whose frames use its own members or overrides waits for them
    /// in its own destructor first (wait), since its part is gone by the time this one runs.
    /// Destroying a controller from inside one of its own frames is not allowed: the destructor
    /// would wait for the frame that runs it.
    virtual ~Controller();
    /// Appends `node` to the list and calls its setController(). False (nothing changed) while
    /// edits are refused (see the class), before anything else is looked at; otherwise a null node
    /// throws InternalException "Enforce node != NULL".
    virtual bool addNode(Node* node);
    /// Removes the first entry of `node`; false when it is not listed or edits are refused.
    virtual bool removeNode(Node* node);
    /// Empties the list; false (nothing changed) while edits are refused.
    virtual bool removeAllNodes();
    /// The listed nodes that have an output or an input without a link, in list order.
    virtual NodeList findUnconnectedNodes();
    /// Processes the graph from the sink on the calling thread: the status is eRunning during
    /// the walk and eStopped after it. An exception from a node (or "pSink" without a sink)
    /// passes on; a failing slice does not (see processSlices). The stored exception is kept.
    /// Not refused while a frame or another walk runs: two walks may share nodes.
    virtual void process();
    /// Starts a frame and returns at once: clears the stored exception, sets eRunning and hands
    /// the frame to the shared scheduler, where a worker (or a thread in wait()) runs
    /// processFrameFunction(). wait() must follow. When starting it fails (std::bad_alloc from
    /// the scheduler or oneTBB), the exception passes on and the status is as it was before.
    virtual void processAsync();
    /// Cancels the group, from any thread: the walks follow no further inputs, loops start no
    /// further slices, frames that have not started never run; the node at work finishes. Sets
    /// eCancelled.
    virtual void cancelProcess();
    /// Calls the completion callback, if one is registered, then stop(). The frame calls it.
    virtual void notifyOfCompletion();
    /// The thread-count setting (getNumberOfThreads), not the scheduler's thread count, which is
    /// internal::ControllerImpl::schedulerThreadCount().
    virtual std::size_t threadsAvailable();
    /// Sets the status to eStopped. Nothing else: a cancelled group stays cancelled.
    virtual void stop();
    /// Registers the one completion callback and its pointer (a null callback removes it);
    /// false (nothing changed) while edits are refused.
    virtual bool registerProcessingCompletedCallback(CompletedCallback callback, void* data);
    /// Stops the controller and flushes every listed node. Refused (false, nothing flushed) when
    /// stop() left the status other than eStopped, and while a walk of this controller is in
    /// progress on another thread (a frame, or a synchronous run). The stop comes first, also when
    /// the flush is refused: such a walk then follows no further inputs and ends early, without a
    /// failure stored. Does not reset a cancelled group.
    virtual bool flushGraph();
    /// While the status is eRunning, polls: each round ends polling if the group is cancelled,
    /// returns false if the summed intervals exceed `timeout`, calls sleep(interval) and ends
    /// polling once the status is no longer eRunning. A negative `timeout` returns false at once;
    /// so do an `interval` that is not a finite number and a NaN `timeout`, which bound nothing.
    /// An `interval` of 0 with a `timeout` of 0 or more polls until the run ends. Then waits for
    /// every frame of this controller, without a timeout (running those no thread has started; a
    /// frame started while the group was cancelled never runs): a controller that a frame has
    /// stopped while another frame or its completion callback still runs waits for them. If the
    /// group is cancelled, it then polls, within the same timeout, until no walk of this
    /// controller runs on another thread (false when the timeout runs out: the group stays
    /// cancelled for a later wait), flushes the graph and resets the group: a refused flush
    /// throws "bGraphFlushed" and leaves the group cancelled. Any thread may wait: a thread that
    /// comes while another one flushes after a cancellation waits for that flush and takes its
    /// outcome (true, or "bGraphFlushed" when it failed) without flushing again. Returns true. A
    /// thread that runs a walk itself (a node that waits for another controller) runs that
    /// controller's waiting frames while it polls, since a scheduler thread may be waiting for a
    /// node it holds. Called from a thread that runs one of this controller's frames, wait would
    /// wait for itself: it throws "wait inside a frame of its own controller" instead.
    virtual bool wait(double timeout, double interval);
    /// Sleeps the calling thread; a duration of 0 or less yields the processor once. wait()
    /// calls it each round of polling, so an override may pump a host's events.
    virtual void sleep(double seconds);
    /// One frame's work, on the thread that runs the frame: walks the graph from the sink, then
    /// calls notifyOfCompletion(). A cancellation that came after a thread took the frame, before
    /// this marks the controller running, is kept: the walk sees it at its next input. Nothing leaves it: a failure of the walk is stored (the
    /// controller is stopped), and one of the callback is stored unless a failure is stored already.
    virtual void processFrameFunction();
    /// Adds a processing callback; false when it is registered already or edits are refused
    /// (tested first). Otherwise a null callback throws InternalException "Enforce callback != NULL"
    /// and registers nothing.
    virtual bool registerProcessingCallback(ProcessingCallback callback);
    /// Removes a processing callback; false when it is not registered or edits are refused.
    virtual bool removeProcessingCallback(ProcessingCallback callback);

protected:
    /// Asks every processing callback about `node`, in ascending address order; false at the
    /// first one that answers false. The walk calls it with the node's lock held.
    virtual bool makeCallbacks(Node* node);

public:
    /// Iterators over the listed nodes, from nodesBegin() to nodesEnd().
    ///@{
    NodeList::iterator nodesBegin();
    NodeList::iterator nodesEnd();
    NodeList::const_iterator nodesBegin() const;
    NodeList::const_iterator nodesEnd() const;
    ///@}
    /// Names the node the walks pull from; null clears it. Never refused, not even while a walk
    /// runs (a walk reads the sink when it starts): set it while the controller is idle.
    void setSinkNode(Node* node);
    /// The sink node, or null.
    Node* getSinkNode() const;

    /// The status; any thread may read it.
    teControllerStatus controllerStatus() const;
    /// Takes ownership of an exception made with the core allocation and stops the controller;
    /// null empties the store (and leaves the status alone). It does not reset a cancelled group.
    /// When memory runs out for the store's bookkeeping, the exception is released, the store and
    /// the status stay as they were and std::bad_alloc passes on. The exception stored already
    /// (getException().get()) is kept as it is; any other object must have no owner yet: one
    /// that another controller stores would be released twice (the core's release guard stops
    /// the process at the second release).
    void saveException(ExceptionBase* exception);
    /// The stored exception, or an empty pointer; any thread may ask.
    boost::shared_ptr<ExceptionBase> getException() const;
    /// With true, processSlices calls processSlice(0, count) once on the calling thread.
    void setSingleThreadMode(bool singleThread);
    /// The controller's scheduler state.
    internal::ControllerImpl* getImpl();

    /// Runs the node's range (rangeToProcess, asked once) as slices on the shared scheduler, in
    /// this controller's group, and returns when they are done; the calling thread works on
    /// them too. The grain, in indices, is getMinimumGrainSize() / unitsPerIndex, at least 1. A
    /// failing slice is not thrown: it cancels the group (no further slice starts) and stores a
    /// copy of its exception, which stops the controller. While the group is cancelled no slice
    /// runs at all; in a synchronous run that began so (a failed slice or a cancellation that no
    /// wait() has cleared, and none since), the loop stores, unless an exception is stored, a
    /// CPURuntimeException of condition 6 saying that the controller was left cancelled and
    /// wait() must come first. A null node throws InternalException "Enforce node != NULL".
    void processSlices(Node* node);

    /// The controller whose walk is processing `node` now, asked on the thread of that walk: from
    /// the node's processing (process, internalProcess, and the slices that the calling thread
    /// runs itself) and from its processing callbacks. Null anywhere else: on another thread
    /// (the other slices of a loop), before or after the node's processing, and for a node that
    /// no walk processes (a host calling its process() directly). Unlike Node::controller(), which
    /// names the controller that added the node last (and goes on naming it after it was
    /// destroyed), this is the one to run the node's slices in and to ask for the run's status
    /// when the node is shared by several controllers or processed by a copy.
    static Controller* processingController(const Node* node) noexcept;

    // Additions beside the operations above, for hosts that run graphs as values (the kit's
    // RunController) or recompute only part of a graph (the kit's flushDownstream).
    /// Addition: true when the editing operations would be accepted now: the status is eStopped
    /// and nothing of this controller is in progress (see the class). Another thread may start a
    /// run right after, so ask it on the thread that starts the runs.
    bool acceptsEdits() const;
    /// Addition: flushGraph() for the given nodes only, each flushed once per entry in the order
    /// given, listed in this controller or not. Unlike flushGraph it never stops a run: while
    /// the status is eRunning it is refused (false, nothing flushed). Otherwise it calls stop()
    /// and is refused as flushGraph is (a status other than eStopped after it, or a walk of this
    /// controller in progress on another thread). Does not reset a cancelled group.
    bool flushNodes(const NodeList& nodes);
    /// Addition: registers the one callback that a frame dropped unstarted (the group was
    /// cancelled before a thread took it, so the completion callback is not called) calls with
    /// `data`, on the thread that drops it, before the frame detaches (two dropped frames may call
    /// it on two threads at once); a null callback removes it.
    /// What it throws is stored unless a failure is stored already; its result is ignored. False
    /// (nothing changed) while edits are refused. A copy of the controller does not take it over.
    bool registerFrameDroppedCallback(CompletedCallback callback, void* data);

    // Process-wide settings.
    /// Sets the thread-count setting that controllers read when they are constructed; the
    /// shared scheduler takes min(count, getMaximumThreads()) threads (0 as 1) when it is
    /// created, by the first controller. Always true.
    static bool setNumberOfThreads(std::size_t count);
    /// The thread-count setting (oneTBB's default concurrency + 1 unless set), not the
    /// scheduler's thread count (internal::ControllerImpl::schedulerThreadCount()).
    static std::size_t getNumberOfThreads();
    /// Addition beside the thread-count setting: the cap on the scheduler's threads, 2 unless a
    /// host raises it. A scheduler created from then on (the first controller's, or the next one
    /// after terminateScheduler) has min(getNumberOfThreads(), cap) threads; an existing one keeps
    /// its count. So until a host calls this, setNumberOfThreads(8) still gives 2 threads. A cap
    /// of 0 is refused with false and changes nothing. docs/scheduler.md ("Threads at once")
    /// states how many threads the library runs at once.
    static bool setMaximumThreads(std::size_t cap);
    /// The cap on the scheduler's threads: 2 unless setMaximumThreads raised it.
    static std::size_t getMaximumThreads();
    /// Sets the minimum grain size of parallel loops, in units of work (1 unless set). Always true.
    static bool setMinimumGrainSize(std::size_t grain);
    /// The minimum grain size of parallel loops, in units of work.
    static std::size_t getMinimumGrainSize();

protected:
    /// Processes `node` after the producers it needs, depth first. The path is kept on an
    /// explicit stack, so long chains do not grow the call stack; a not-ready node met again on
    /// its own path is a cycle of links and throws "Cycle of links: the node is its own producer".
    void processRecursive(Node* node);
    /// After a cancellation: flushes the graph and resets the cancellation group, as wait()
    /// does; does nothing when the group is not cancelled.
    void resetIfCancelled();
    /// Creates the shared scheduler with min(count, getMaximumThreads()) threads unless one
    /// exists. Always true.
    static bool initializeScheduler(std::size_t count);
    /// Destroys the shared scheduler (see internal::ControllerImpl::terminateScheduler).
    static void terminateScheduler();

    /// The thread-count setting.
    static std::size_t s_number_of_threads;
    /// True once setNumberOfThreads() was called.
    static bool s_number_of_threads_set;
    /// The minimum grain size, in units of work.
    static std::size_t s_minimum_grain_size;

private:
    friend class GraphWalk;
    friend class ProcessFrameTask;
    friend class processSliceHelper;

    // Stores an exception already held by a shared pointer (empty empties the store) and, for
    // an exception, stops the controller. Allocates nothing, so a failing frame or slice can
    // always leave its failure.
    OSKAN_DATA_FLOW_LOCAL void storeException(const boost::shared_ptr<ExceptionBase>& exception) noexcept;
    OSKAN_DATA_FLOW_LOCAL Node* checkedSink() const;
    OSKAN_DATA_FLOW_LOCAL void setStatus(teControllerStatus status);
    OSKAN_DATA_FLOW_LOCAL void runFramesHere() noexcept;
    OSKAN_DATA_FLOW_LOCAL void notifyOfDroppedFrame() noexcept;
    OSKAN_DATA_FLOW_LOCAL bool stopAndFlush(const NodeList& nodes);
    template <class Body>
    OSKAN_DATA_FLOW_LOCAL void runLoop(std::size_t indexCount, std::size_t grain, const Body& body);
    OSKAN_DATA_FLOW_LOCAL bool refusesLoopOfARunLeftCancelled();
    OSKAN_DATA_FLOW_LOCAL teControllerStatus statusOfACopyOf(const Controller& other) const;
    OSKAN_DATA_FLOW_LOCAL bool refusesEdits() const;
    OSKAN_DATA_FLOW_LOCAL void refuseWaitInOwnFrame() const;
    OSKAN_DATA_FLOW_LOCAL bool pollWhileRunning(double timeout, double interval, double& slept);
    OSKAN_DATA_FLOW_LOCAL bool pollWhileWalksElsewhere(double timeout, double interval, double& slept);
    OSKAN_DATA_FLOW_LOCAL bool sleepOneRound(double timeout, double interval, double& slept);
    OSKAN_DATA_FLOW_LOCAL void markFrameRunning();
    OSKAN_DATA_FLOW_LOCAL void flushAfterCancellation();
    // Stores the exception in flight; with `keepStored`, only if none is stored yet. Sets the
    // status to eStopped in every case, and never throws.
    OSKAN_DATA_FLOW_LOCAL void storeCurrentFailure(bool keepStored) noexcept;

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
};

} // namespace DataFlow
} // namespace Oskan
