#pragma once

#include <oskan/data_flow/kit/GraphAfterRun.h>
#include <oskan/data_flow/kit/RunResult.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace Oskan {
namespace DataFlow {

class Controller;
class Node;

namespace Kit {

/// One run of a RunController, shared by the controller (while the run is in flight) and every
/// Run handle of it. The frame notes what happened as it goes and finishes the run once; every
/// waiter, of any run, sleeps on one process-wide board that each finish wakes.
class RunState
{
public:
    /// The controller of a run, shared by all its runs; it reads null once the controller is
    /// destroyed, so that a handle that outlives it never reaches it.
    using ControllerLink = std::shared_ptr<std::atomic<Controller*>>;

    /// A run of the controller that `link` names, not finished.
    explicit RunState(ControllerLink link) noexcept;
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    /// The controller that runs it, or null once that controller is destroyed.
    Controller* controller() const noexcept { return m_controller->load(std::memory_order_acquire); }

    /// Notes the first node that the controller's processing callable vetoed.
    void noteVeto(const Node& node) noexcept;
    /// Notes that the run was cancelled.
    void noteCancelled() noexcept { m_cancelled.store(true, std::memory_order_relaxed); }
    /// Notes that a flushGraph() stopped the run.
    void noteStoppedByFlush() noexcept { m_stopped_by_flush.store(true, std::memory_order_relaxed); }
    /// Notes the sink's count of completed processings as the frame's walk begins.
    void noteWalkBegins(std::uint32_t sinkProcessings) noexcept { m_sink_processings_before = sinkProcessings; }
    /// The sink's count of completed processings as the frame's walk began.
    std::uint32_t sinkProcessingsBefore() const noexcept { return m_sink_processings_before; }

    /// The outcome from what was noted and what `graph` shows, once the walk has ended.
    RunResult outcome(const GraphAfterRun& graph) const;
    /// Publishes the result (or the failure, when there is one) and wakes every waiter; only the
    /// first call counts.
    void finish(const RunResult& result, std::exception_ptr failure);

    /// True once finished.
    bool done() const noexcept { return m_done.load(std::memory_order_acquire); }
    /// The published result; rethrows the published failure. Only once done.
    RunResult result() const;
    /// The result as a future, ready once finished.
    std::shared_future<RunResult> future() const { return m_future; }

    /// Controller::wait without a bound: the controller's frames detached and, after a
    /// cancellation, its graph flushed and its group reset.
    static void settle(Controller& controller);
    /// Sleeps until `state` is finished, or `timeout` seconds have passed (not finite: no
    /// bound); true when finished.
    static bool waitUntilDone(const RunState& state, double timeout);
    /// Sleeps until one of `states` is finished (the first such index), or `timeout` seconds have
    /// passed (nothing). Null entries are never finished.
    static std::optional<std::size_t> waitForAny(const std::vector<const RunState*>& states, double timeout);
    /// Sleeps until every one of `states` is finished, or `timeout` seconds have passed; true when
    /// all are.
    static bool waitForAll(const std::vector<const RunState*>& states, double timeout);

private:
    template <class Predicate>
    static bool sleepUntil(double timeout, Predicate finished);

    ControllerLink m_controller;
    std::atomic<const Node*> m_vetoed;
    std::atomic<bool> m_cancelled;
    std::atomic<bool> m_stopped_by_flush;
    // Written and read on the frame's thread.
    std::uint32_t m_sink_processings_before;
    std::atomic<bool> m_done;
    std::promise<RunResult> m_promise;
    std::shared_future<RunResult> m_future;
};

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
