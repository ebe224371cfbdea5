#pragma once

/// @file
/// A controller for hosts that run graphs as values and register callables with captures.

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/kit/Run.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace Oskan {
namespace DataFlow {
namespace Kit {

class RunState;

/// A Controller whose asynchronous runs are values (start() gives a Run) and whose callbacks are
/// callables that may carry state, one of each kind per controller. Everything a Controller does
/// stays as it is: the function-pointer callbacks still work beside the callables, and
/// processAsync()/wait() may still be called directly (such a run gives no Run).
///
/// The controller registers what it needs once, when it is made: a processing callback of its own
/// that calls the processing callable (so it stands among the function-pointer callbacks, in their
/// address order), and Controller::registerFrameDroppedCallback for a run cancelled before it
/// started; its completion comes through notifyOfCompletion. A run registers nothing. It adds no
/// cost to the walk of any other controller. A derived class that overrides notifyOfCompletion,
/// cancelProcess, processFrameFunction or flushGraph calls this class's version. It cannot be
/// copied; a Controller copied from it calls no callable.
///
/// A job's controller of the batch_host example, whose callables capture the job and a counter
/// that all jobs share:
/// <!-- snippet: run-controller-callables -->
/// @code
/// controller.setProcessingCallable([this](Node& node) {
///     ++processed;
///     if (cancelAtBlur && &node == &blur) // as a Cancel button would, at a fixed point
///         controller.cancelProcess();
///     return true;
/// });
/// controller.setCompletedCallable(
///     [index, &finished] { std::printf("image %d done (%d so far)\n", index, ++finished); });
/// @endcode
class OSKAN_DATA_FLOW_EXPORT RunController : public Controller
{
public:
    /// Asked for every node before it is processed, as one of the function-pointer callbacks, on
    /// the walk's thread with the node's lock held; false vetoes the node and stops the run.
    using ProcessingCallable = std::function<bool(Node&)>;
    /// Called once for every run that start() began, when it finishes: on the frame's thread after
    /// the completion callback (or, for a run cancelled before it started, on the thread that
    /// dropped it), before the run counts as done.
    using CompletedCallable = std::function<void()>;

    /// A stopped controller without nodes, as Controller().
    RunController();
    /// Waits as wait() does (after a cancellation it so flushes the graph) before the members that
    /// its frames use are gone; from one of its own frames it must not be destroyed.
    ~RunController() override;
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    /// Starts a run (processAsync) and returns its handle. First waits until the previous run,
    /// if any, has settled (Controller::wait: a previous cancellation is cleaned up, so the new
    /// run is not dropped for it). Flush what should be recomputed before (flushChanged).
    /// @throws InternalException "a run of this controller is still in flight" while the
    /// previous run has not finished; nothing is started then. What processAsync and wait throw
    /// passes on.
    Run start();
    /// The handle of the last run that start() began (a handle of no run before the first).
    Run lastRun() const;

    /// Sets the processing callable (an empty one removes it); false, nothing changed, while edits
    /// are refused (Controller::acceptsEdits).
    bool setProcessingCallable(ProcessingCallable callable);
    /// Sets the completion callable (an empty one removes it); false, nothing changed, while edits
    /// are refused.
    bool setCompletedCallable(CompletedCallable callable);

    /// Notes the cancellation on the run in flight, then Controller::cancelProcess().
    void cancelProcess() override;
    /// Notes, on the run in flight, that a flush stopped it when it did, then Controller::flushGraph().
    bool flushGraph() override;
    /// Notes where the sink stands as the walk begins, then Controller::processFrameFunction().
    void processFrameFunction() override;
    /// Controller::notifyOfCompletion(), then finishes the run in flight: the completion callable
    /// and the run's outcome. What the completion callback or callable throws is the run's
    /// failure, and then passes on, so the frame stores it as it stores a completion callback's.
    void notifyOfCompletion() override;

private:
    OSKAN_DATA_FLOW_LOCAL static bool onProcessing(Node* node);
    OSKAN_DATA_FLOW_LOCAL static bool onFrameDropped(void* controller);
    OSKAN_DATA_FLOW_LOCAL void finishRun(bool dropped, std::exception_ptr callbackFailure);

    ProcessingCallable m_processing_callable;
    CompletedCallable m_completed_callable;
    mutable std::mutex m_run_mutex;
    std::shared_ptr<RunState> m_run;
    // Names this controller to its runs' handles until the destructor clears it.
    std::shared_ptr<std::atomic<Controller*>> m_link;
    std::atomic<RunState*> m_run_in_flight;
};

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
