/*
 * Holds how a run ended and turns it into a line of text for a log, using only values stored at
 * construction.
 */
#include <oskan/data_flow/kit/RunResult.h>

#include <oskan/data_flow/kit/StringConversions.h>
#include <oskan/data_flow/nodes/Node.h>

namespace Oskan {
namespace DataFlow {
namespace Kit {

// The identifier is copied now because the node may be destroyed before anyone asks; describe()
// therefore never follows m_node.
RunResult::RunResult(RunOutcome outcome, const Node* node)
    : m_outcome(outcome), m_node(node), m_node_id(node == nullptr ? std::string() : toStdString(node->debugId()))
{}

std::string RunResult::describe() const
{
    switch (m_outcome)
    {
    case RunOutcome::eCompleted:
        return "completed";
    case RunOutcome::eUpToDate:
        return "up to date: nothing upstream of the sink was flushed";
    case RunOutcome::eVetoed:
        return "vetoed at node " + m_node_id;
    case RunOutcome::eCancelled:
        return "cancelled";
    case RunOutcome::eLeftFailed:
        return "node " + m_node_id + " failed in an earlier run and was not flushed since";
    case RunOutcome::eNotProcessed:
        // Leaves the switch for the general sentence below, which also serves a value outside the
        // enumerators.
        break;
    }
    return "the sink was not processed";
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
