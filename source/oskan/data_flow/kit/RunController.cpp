#include <oskan/data_flow/kit/RunController.h>

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/kit/RunState.h>
#include <oskan/data_flow/nodes/Node.h>

#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/Check.h>
#include <oskan/core/InternalException.h>
#include <oskan/core/ParameterException.h>

#include <unordered_set>
#include <vector>

namespace Oskan {
namespace DataFlow {
namespace Kit {

namespace {

// A copy of `failure` thrown as the most derived of the core's exception classes that it is.
template <class Exception>
bool rethrowAs(const ExceptionBase& failure)
{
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

// The node nearest the sink, upstream of it, that is still marked as processing once the walk
// has ended: a node that threw in an earlier run and was not flushed since.
const Node* nodeLeftFailed(const Node* sink)
{
    if (sink == nullptr)
        return nullptr;
    std::vector<const Node*> nodes{sink};
    std::unordered_set<const Node*> listed{sink};
    for (std::size_t next = 0; next < nodes.size(); ++next)
    {
        const Node& node = *nodes[next];
        if (node.isProcessing())
            return &node;
        for (std::size_t iInput = 0; iInput < node.numberOfInputs(); ++iInput)
        {
            const OutputConnector* producerOutput = node.input(iInput)->connectedOutput();
            const Node* producer = producerOutput == nullptr ? nullptr : producerOutput->node();
            if (producer != nullptr && listed.insert(producer).second)
                nodes.push_back(producer);
        }
    }
    return nullptr;
}

bool holdsEarlierData(const Node* sink)
{
    if (sink == nullptr)
        return false;
    for (std::size_t iOutput = 0; iOutput < sink->numberOfOutputs(); ++iOutput)
    {
        const OutputConnector* output = sink->output(iOutput);
        if (output->hasData() && !output->bound())
            return true;
    }
    return false;
}

} // namespace

RunController::RunController() : m_link(std::make_shared<std::atomic<Controller*>>(this)), m_run_in_flight(nullptr)
{
    registerFrameDroppedCallback(&RunController::onFrameDropped, this);
}

RunController::~RunController()
{
    try
    {
        settle();
    }
    catch (...)
    {
        // A refused flush after a cancellation: the frames have ended all the same.
    }
    m_link->store(nullptr, std::memory_order_release);
}

void RunController::settle()
{
    RunState::settle(*this);
}

Run RunController::start()
{
    {
        std::lock_guard<std::mutex> lock(m_run_mutex);
        OSKAN_CHECK_TEXT(m_run == nullptr || m_run->done(), "a run of this controller is still in flight");
    }
    settle();
    const std::shared_ptr<RunState> run = std::make_shared<RunState>(m_link);
    std::lock_guard<std::mutex> lock(m_run_mutex);
    const std::shared_ptr<RunState> previous = m_run;
    m_run = run;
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
        std::lock_guard<std::mutex> lock(m_run_mutex);
        if (m_run != nullptr)
            m_run->noteCancelled();
    }
    Controller::cancelProcess();
}

bool RunController::makeCallbacks(Node* node)
{
    const bool accepted = Controller::makeCallbacks(node) && (!m_processing_callable || m_processing_callable(*node));
    RunState* run = m_run_in_flight.load(std::memory_order_acquire);
    if (run != nullptr && !accepted)
        run->noteVeto(*node);
    else if (run != nullptr && node == getSinkNode())
        run->noteSinkProcessed();
    return accepted;
}

void RunController::notifyOfCompletion()
{
    try
    {
        Controller::notifyOfCompletion();
    }
    catch (...)
    {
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
        callableFailure = std::current_exception();
    }
    try
    {
        std::exception_ptr failure = pointerTo(getException());
        if (!failure)
            failure = callbackFailure ? callbackFailure : callableFailure;
        const Node* sink = getSinkNode();
        run->finish(dropped ? RunResult(RunOutcome::eCancelled)
                            : run->outcome(nodeLeftFailed(sink), holdsEarlierData(sink)),
                    failure);
    }
    catch (...)
    {
        run->finish(RunResult(RunOutcome::eNotProcessed), std::current_exception());
    }
    if (callableFailure)
        std::rethrow_exception(callableFailure);
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
