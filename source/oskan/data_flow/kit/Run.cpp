/*
 * Implements the handle as a thin layer over a shared RunState, which does the sleeping and holds
 * the outcome. Questions answer false or null without a state, while wait(), result() and future()
 * throw. The controller is reached only through the state, which gives null once the controller is
 * destroyed.
 */
#include <oskan/data_flow/kit/Run.h>

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/kit/RunState.h>

#include <limits>

namespace Oskan {
namespace DataFlow {
namespace Kit {

namespace {

// Borrows the states, which the handles in `runs` keep alive during the wait. A handle of no run
// stays in the list as null, so positions here match the indices that waitForAny returns.
std::vector<const RunState*> statesOf(const std::vector<Run>& runs)
{
    std::vector<const RunState*> states;
    states.reserve(runs.size());
    for (const Run& run : runs)
        states.push_back(run.state());
    return states;
}

} // namespace

Run::Run(std::shared_ptr<RunState> state) noexcept : m_state(std::move(state)) {}

bool Run::done() const noexcept
{
    return m_state != nullptr && m_state->done();
}

bool Run::waitFor(double timeout) const
{
    return m_state != nullptr && RunState::waitUntilDone(*m_state, timeout);
}

void Run::wait() const
{
    if (m_state == nullptr)
        throw std::future_error(std::future_errc::no_state);
    RunState::waitUntilDone(*m_state, std::numeric_limits<double>::infinity());
    // A destroyed controller has nothing left to settle; its destructor did so.
    if (Controller* runner = m_state->controller())
        RunState::settle(*runner);
}

RunResult Run::result() const
{
    // Also throws for a handle of no run, so m_state is not null below.
    wait();
    return m_state->result();
}

void Run::cancel() const
{
    if (Controller* runner = controller())
        runner->cancelProcess();
}

std::shared_future<RunResult> Run::future() const
{
    if (m_state == nullptr)
        throw std::future_error(std::future_errc::no_state);
    return m_state->future();
}

Controller* Run::controller() const noexcept
{
    return m_state == nullptr ? nullptr : m_state->controller();
}

std::optional<std::size_t> waitForAny(const std::vector<Run>& runs, double timeout)
{
    return RunState::waitForAny(statesOf(runs), timeout);
}

bool waitForAll(const std::vector<Run>& runs, double timeout)
{
    return RunState::waitForAll(statesOf(runs), timeout);
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
