#include <oskan/data_flow/kit/RunState.h>

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/nodes/Node.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace Oskan {
namespace DataFlow {
namespace Kit {

namespace {

// The board that every finish wakes and every waiter sleeps on: a waiter for several runs of
// several controllers needs one place to sleep.
std::mutex& boardMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::condition_variable& board()
{
    static std::condition_variable condition;
    return condition;
}

} // namespace

RunState::RunState(ControllerLink link) noexcept
    : m_controller(std::move(link)),
      m_vetoed(nullptr),
      m_cancelled(false),
      m_stopped_by_flush(false),
      m_sink_processings_before(0),
      m_done(false),
      m_future(m_promise.get_future().share())
{}

void RunState::noteVeto(const Node& node) noexcept
{
    const Node* none = nullptr;
    m_vetoed.compare_exchange_strong(none, &node, std::memory_order_relaxed);
}

// The sink's processing comes first: whatever else happened, the run made its result.
RunResult RunState::outcome(const GraphAfterRun& graph) const
{
    if (graph.sinkProcessed)
        return RunResult(RunOutcome::eCompleted);
    if (const Node* vetoed = m_vetoed.load(std::memory_order_relaxed))
        return RunResult(RunOutcome::eVetoed, vetoed);
    if (m_cancelled.load(std::memory_order_relaxed))
        return RunResult(RunOutcome::eCancelled);
    if (m_stopped_by_flush.load(std::memory_order_relaxed))
        return RunResult(RunOutcome::eNotProcessed);
    if (graph.leftFailed != nullptr)
        return RunResult(RunOutcome::eLeftFailed, graph.leftFailed);
    if (graph.sinkHoldsData)
        return RunResult(RunOutcome::eUpToDate);
    if (graph.stoppedAt != nullptr)
        return RunResult(RunOutcome::eVetoed, graph.stoppedAt);
    return RunResult(RunOutcome::eNotProcessed);
}

void RunState::finish(const RunResult& result, std::exception_ptr failure)
{
    std::lock_guard<std::mutex> lock(boardMutex());
    if (done())
        return;
    try
    {
        if (failure)
            m_promise.set_exception(failure);
        else
            m_promise.set_value(result);
    }
    catch (...)
    {
        // Out of memory for the result's copy: the future holds that failure instead.
        m_promise.set_exception(std::current_exception());
    }
    m_done.store(true, std::memory_order_release);
    board().notify_all();
}

void RunState::settle(Controller& controller)
{
    // Long enough to be no bound (wait takes only finite timeouts); wait polls only while a run is
    // in progress, which it never meets once the run has finished.
    constexpr double kNoTimeout = 1e9;
    constexpr double kInterval = 0.001;
    controller.wait(kNoTimeout, kInterval);
}

RunResult RunState::result() const
{
    return m_future.get();
}

template <class Predicate>
bool RunState::sleepUntil(double timeout, Predicate finished)
{
    std::unique_lock<std::mutex> lock(boardMutex());
    if (std::isnan(timeout))
        return finished();
    // Beyond a few decades a bound no longer fits the clock's nanoseconds: no bound then.
    if (timeout > 1e9)
    {
        board().wait(lock, finished);
        return true;
    }
    const auto bound = std::chrono::duration<double>(timeout < 0 ? 0.0 : timeout);
    return board().wait_for(lock, std::chrono::duration_cast<std::chrono::nanoseconds>(bound), finished);
}

bool RunState::waitUntilDone(const RunState& state, double timeout)
{
    return sleepUntil(timeout, [&state] { return state.done(); });
}

std::optional<std::size_t> RunState::waitForAny(const std::vector<const RunState*>& states, double timeout)
{
    std::optional<std::size_t> first;
    sleepUntil(timeout, [&] {
        for (std::size_t index = 0; index < states.size(); ++index)
        {
            if (states[index] != nullptr && states[index]->done())
            {
                first = index;
                return true;
            }
        }
        return false;
    });
    return first;
}

bool RunState::waitForAll(const std::vector<const RunState*>& states, double timeout)
{
    return sleepUntil(timeout, [&] {
        for (const RunState* state : states)
        {
            if (state == nullptr || !state->done())
                return false;
        }
        return true;
    });
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
