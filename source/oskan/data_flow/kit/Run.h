#pragma once

/// @file
/// A run of a RunController as a value: ask whether it is done, wait for it (alone, or for any or
/// all of several), take its result, or hand it on as a std::shared_future.

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/kit/RunResult.h>

#include <cstddef>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace Oskan {
namespace DataFlow {

class Controller;

namespace Kit {

class RunState;

/// A handle of one asynchronous run, made by RunController::start(). Copies share the run. No
/// call polls: a waiter sleeps until the run's frame finishes it (its completion, or its drop
/// when it was cancelled before it started). Any thread may use a handle, except a frame of the
/// run's own controller, which would wait for itself. A handle may outlive its controller (whose
/// destructor waits for the run): its result stays, and it no longer reaches the controller.
class OSKAN_DATA_FLOW_EXPORT Run
{
public:
    /// A handle of no run: valid() and done() are false, wait() and result() throw
    /// std::future_error, cancel() does nothing and controller() is null.
    Run() = default;
    /// A handle of `state`; RunController::start() makes it.
    explicit Run(std::shared_ptr<RunState> state) noexcept;

    /// True for a handle of a run.
    bool valid() const noexcept { return m_state != nullptr; }
    /// True once the run has finished: its walk has ended and its outcome is known. Never blocks.
    bool done() const noexcept;
    /// Sleeps until the run has finished or `timeout` seconds have passed (0 asks once; a timeout
    /// that is not a number asks once too; one above 1e9 seconds is no bound). True when finished.
    bool waitFor(double timeout) const;
    /// Waits until the run has finished, then until the controller, unless it is destroyed, has
    /// settled: its frame detached and, after a cancellation, its graph flushed and its group
    /// reset (Controller::wait). Then the controller accepts edits and a new start().
    /// @throws InternalException "bGraphFlushed" when the flush after a cancellation is refused
    /// (Controller::wait); "wait inside a frame of its own controller" from one of its frames.
    void wait() const;
    /// wait(), then the run's result: a stored failure is thrown again (a copy of the most
    /// derived of the core's exception classes that it is, or the std::exception it is when a
    /// callable threw it); otherwise the outcome, saying why the sink holds no new data when it
    /// was not processed.
    RunResult result() const;
    /// Cancels the run's controller (Controller::cancelProcess), unless it is destroyed: the
    /// result is eCancelled unless the walk processed the sink or failed first.
    void cancel() const;
    /// The run's result as a future, ready once the run has finished (a stored failure is its
    /// exception). Unlike result(), getting it does not settle the controller: the next start(),
    /// wait() or result() does.
    std::shared_future<RunResult> future() const;
    /// The controller that runs it; null for a handle of no run and once the controller is
    /// destroyed.
    Controller* controller() const noexcept;

    /// The run's shared state, for waitForAny and waitForAll.
    const RunState* state() const noexcept { return m_state.get(); }

private:
    std::shared_ptr<RunState> m_state;
};

/// Sleeps until one of `runs` has finished, or `timeout` seconds have passed (see Run::waitFor):
/// the index of a finished run (the lowest), or nothing. Handles of no run never finish here.
OSKAN_DATA_FLOW_EXPORT std::optional<std::size_t> waitForAny(const std::vector<Run>& runs, double timeout);

/// Sleeps until every one of `runs` has finished, or `timeout` seconds have passed (see
/// Run::waitFor); true when all have. An empty list is finished at once.
OSKAN_DATA_FLOW_EXPORT bool waitForAll(const std::vector<Run>& runs, double timeout);

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
