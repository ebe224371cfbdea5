/*
 * Gives each run begun by start() a RunState that the frame fills in and the Run handles read.
 * m_run owns the latest state under m_run_mutex, while m_run_in_flight is the pointer that the
 * frame's hooks read without the lock; it is null when a frame was started by processAsync()
 * directly. The hooks note the sink's count, vetoes, cancellations and flushes as they happen.
 * finishRun() then combines these notes with the graph and stored exceptions into one result,
 * which wakes the waiters.
 */
#include <oskan/data_flow/kit/RunController.h>

#include <oskan/data_flow/kit/GraphAfterRun.h>
#include <oskan/data_flow/kit/RunState.h>

#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/Check.h>
#include <oskan/core/InternalException.h>
#include <oskan/core/ParameterException.h>

namespace Oskan {
namespace DataFlow {
namespace Kit {

namespace {

// A copy of `failure` thrown as the most derived of the core's exception classes that it is.
template <class Exception>
bool rethrowAs(const ExceptionBase& failure)
{
    // The throw copies by the static type `Exception`, so a match on a base class would cut off
    // the derived part.
    if (const Exception* exception = dynamic_cast<const Exception*>(&failure))
        throw Exception(*exception);
    return false;
}

std::exception_ptr pointerTo(const boost::shared_ptr<ExceptionBase>& failure)
{
    if (!failure)
        return nullptr;
    try
    {
        // Each call either throws or returns false, so the chain moves on only when a class does
        // not match. ExceptionBase must stay last: it matches everything, and placed earlier it
        // would reduce an InternalException to its base.
        const bool thrown = rethrowAs<InternalException>(*failure) || rethrowAs<ParameterException>(*failure) ||
                            rethrowAs<LocatedException>(*failure) || rethrowAs<LogicalException>(*failure) ||
                            rethrowAs<CPURuntimeException>(*failure) || rethrowAs<ExceptionBase>(*failure);
        static_cast<void>(thrown);
    }
    catch (...)
    {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

RunController::RunController() : m_link(std::make_shared<std::atomic<Controller*>>(this)), m_run_in_flight(nullptr)
{
    registerProcessingCallback(&RunController::onProcessing);
    registerFrameDroppedCallback(&RunController::onFrameDropped, this);
}

RunController::~RunController()
{
    try
    {
        // Must come before any member goes, because a frame still at work uses the callables, the
        // mutex and the run state.
        RunState::settle(*this);
    }
    catch (...)
    {
        // A refused flush after a cancellation: the frames have ended all the same.
    }
    // Handles that outlive this object share the link and find null from here on.
    m_link->store(nullptr, std::memory_order_release);
}

Run RunController::start()
{
    {
        // The lock ends with this block, since settling may sleep and cancelProcess() and
        // lastRun() need the mutex meanwhile.
        std::lock_guard<std::mutex> lock(m_run_mutex);
        OSKAN_CHECK_TEXT(m_run == nullptr || m_run->done(), "a run of this controller is still in flight");
    }
    RunState::settle(*this);
    const std::shared_ptr<RunState> run = std::make_shared<RunState>(m_link);
    std::lock_guard<std::mutex> lock(m_run_mutex);
    const std::shared_ptr<RunState> previous = m_run;
    m_run = run;
    // Published before processAsync(), because the frame may end before that call returns;
    // finishRun() would then find no run, and its waiters would never wake.
    m_run_in_flight.store(run.get(), std::memory_order_release);
    try
    {
        processAsync();
    }
    catch (...)
    {
        m_run = previous;
        m_run_in_flight.store(previous.get(), std::memory_order_release);
        throw;
    }
    return Run(run);
}

Run RunController::lastRun() const
{
    std::lock_guard<std::mutex> lock(m_run_mutex);
    return Run(m_run);
}

bool RunController::setProcessingCallable(ProcessingCallable callable)
{
    // The walk calls the callable without a lock, so it may be replaced only while edits are
    // accepted.
    if (!acceptsEdits())
        return false;
    m_processing_callable = std::move(callable);
    return true;
}

bool RunController::setCompletedCallable(CompletedCallable callable)
{
    if (!acceptsEdits())
        return false;
    m_completed_callable = std::move(callable);
    return true;
}

void RunController::cancelProcess()
{
    {
        // The note is made before the controller is cancelled, so it is already there if the walk
        // ends at once. The lock keeps m_run from being replaced meanwhile and is released before
        // the base class is called.
        std::lock_guard<std::mutex> lock(m_run_mutex);
        if (m_run != nullptr)
            m_run->noteCancelled();
    }
    Controller::cancelProcess();
}

// Registered on this controller only, but a Controller copied from it shares its callbacks: the
// walk's controller tells whose callable to call.
bool RunController::onProcessing(Node* node)
{
    RunController* controller = dynamic_cast<RunController*>(Controller::processingController(node));
    if (controller == nullptr || !controller->m_processing_callable)
        return true;
    if (controller->m_processing_callable(*node))
        return true;
    // Records which node was refused, so that the outcome can name it.
    if (RunState* run = controller->m_run_in_flight.load(std::memory_order_acquire))
        run->noteVeto(*node);
    return false;
}

bool RunController::flushGraph()
{
    RunState* run = m_run_in_flight.load(std::memory_order_acquire);
    // Only a flush that meets a running walk can have stopped it; one made between runs leaves no
    // note.
    if (run != nullptr && controllerStatus() == eRunning)
        run->noteStoppedByFlush();
    return Controller::flushGraph();
}

void RunController::processFrameFunction()
{
    // Taken before the walk, so that comparing it with the count afterwards shows whether this run
    // processed the sink. If it is 3 before and still 3 after, the sink was not reached.
    if (RunState* run = m_run_in_flight.load(std::memory_order_acquire))
        run->noteWalkBegins(GraphAfterRun::sinkProcessings(getSinkNode()));
    Controller::processFrameFunction();
}

void RunController::notifyOfCompletion()
{
    try
    {
        Controller::notifyOfCompletion();
    }
    catch (...)
    {
        // The run is finished before the exception passes on; otherwise its waiters would sleep
        // on.
        finishRun(false, std::current_exception());
        throw;
    }
    finishRun(false, nullptr);
}

bool RunController::onFrameDropped(void* controller)
{
    static_cast<RunController*>(controller)->finishRun(true, nullptr);
    return true;
}

// Runs on the frame's thread once its walk has ended. Whatever goes wrong, the run finishes, so
// that no waiter sleeps for ever.
void RunController::finishRun(bool dropped, std::exception_ptr callbackFailure)
{
    // Takes the run out in one step, so a second call for the same run returns below. This must
    // precede finish(): once the run is done, start() may publish the next one, which a later
    // clearing would wipe out. The state itself stays alive through m_run.
    RunState* run = m_run_in_flight.exchange(nullptr, std::memory_order_acq_rel);
    if (run == nullptr)
        return;
    std::exception_ptr callableFailure;
    try
    {
        if (m_completed_callable)
            m_completed_callable();
    }
    catch (...)
    {
        // Held back until the run has finished, then thrown again at the end.
        callableFailure = std::current_exception();
    }
    try
    {
        // The first failure found wins: the controller's stored exception, then the completion
        // callback's, then the completion callable's.
        std::exception_ptr failure = pointerTo(getException());
        if (!failure)
            failure = callbackFailure ? callbackFailure : callableFailure;
        const GraphAfterRun graph = GraphAfterRun::read(getSinkNode(), run->sinkProcessingsBefore());
        // A dropped frame never walked the graph, so its outcome is fixed as cancelled instead of
        // being worked out from the graph.
        run->finish(dropped ? RunResult(RunOutcome::eCancelled) : run->outcome(graph), failure);
    }
    catch (...)
    {
        // Reached when building the result itself throws, for example when memory runs out for a
        // node's identifier.
        run->finish(RunResult(RunOutcome::eNotProcessed), std::current_exception());
    }
    if (callableFailure)
        std::rethrow_exception(callableFailure);
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
