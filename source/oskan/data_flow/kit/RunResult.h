#pragma once

/// @file
/// What a finished run did: its sink was processed, or why it holds no new data.

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>

#include <string>

namespace Oskan {
namespace DataFlow {

class Node;

namespace Kit {

/// How a run of a RunController ended, when no failure was stored (a stored failure is thrown by
/// Run::result instead).
enum class RunOutcome
{
    eCompleted,   ///< The walk processed the sink.
    eUpToDate,    ///< Nothing was processed: the sink still holds what an earlier run made, since
                  ///< nothing upstream of it was flushed.
    eVetoed,      ///< A processing callback (or callable) answered false for node(); the run stopped.
    eCancelled,   ///< The run was cancelled (before its frame started, or during its walk).
    eLeftFailed,  ///< node() threw in an earlier run and was not flushed since, so this run skipped
                  ///< it and everything downstream of it.
    eNotProcessed ///< The sink was not processed and none of the reasons above applies (for
                  ///< instance a flushGraph() from another thread stopped the walk).
};

/// The outcome of a run and the node it names.
class OSKAN_DATA_FLOW_EXPORT RunResult
{
public:
    /// A result of `outcome` naming `node` (for eVetoed and eLeftFailed; null otherwise).
    /// @throws std::bad_alloc when memory runs out for the node's identifier.
    explicit RunResult(RunOutcome outcome, const Node* node = nullptr);

    /// How the run ended.
    RunOutcome outcome() const noexcept { return m_outcome; }
    /// True for eCompleted: the sink was processed by this run.
    bool completed() const noexcept { return m_outcome == RunOutcome::eCompleted; }
    /// The vetoed node or the node left failed; null for the other outcomes. It may have been
    /// destroyed since: nodeId() stays valid.
    const Node* node() const noexcept { return m_node; }
    /// The debugId() of node() when the run ended ("" without a node).
    const std::string& nodeId() const noexcept { return m_node_id; }
    /// One line for a log: "completed", "up to date: nothing upstream of the sink was flushed",
    /// "vetoed at node Blur [0]", "cancelled", "node Blur [0] failed in an earlier run and was not
    /// flushed since", "the sink was not processed".
    /// @throws std::bad_alloc when memory runs out.
    std::string describe() const;

private:
    RunOutcome m_outcome;
    const Node* m_node;
    std::string m_node_id;
};

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
