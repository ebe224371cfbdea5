/*
 * Inspects a graph backwards from its sink after a run: whether the sink was processed, whether it
 * holds data, and the nearest nodes left processing or ready. The caller takes sinkProcessings()
 * before the run and hands that count to read(), which compares it with the present one.
 */
#include <oskan/data_flow/kit/GraphAfterRun.h>

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/nodes/Node.h>
#include <oskan/data_flow/private/NodeWalkAccess.h>

#include <unordered_set>
#include <vector>

namespace Oskan {
namespace DataFlow {
namespace Kit {

namespace {

bool holdsEarlierData(const Node& sink)
{
    for (std::size_t iOutput = 0; iOutput < sink.numberOfOutputs(); ++iOutput)
    {
        const OutputConnector* output = sink.output(iOutput);
        // Data on a bound output does not count.
        if (output->hasData() && !output->bound())
            return true;
    }
    return false;
}

} // namespace

std::uint32_t GraphAfterRun::sinkProcessings(const Node* sink) noexcept
{
    return sink == nullptr ? 0 : NodeWalkAccess::completedProcessings(*sink);
}

// A breadth-first walk from the sink along the inputs' links, nearest first, each node once.
GraphAfterRun GraphAfterRun::read(const Node* sink, std::uint32_t sinkProcessingsBefore)
{
    GraphAfterRun graph;
    if (sink == nullptr)
        return graph;
    graph.sinkProcessed = sinkProcessings(sink) != sinkProcessingsBefore;
    graph.sinkHoldsData = holdsEarlierData(*sink);
    std::vector<const Node*> nodes{sink};
    std::unordered_set<const Node*> listed{sink};
    // Goes by index because push_back below may reallocate the vector; `node` refers to the node
    // itself and stays valid.
    for (std::size_t next = 0; next < nodes.size(); ++next)
    {
        const Node& node = *nodes[next];
        // The first match is kept, so the node nearest the sink wins.
        if (graph.leftFailed == nullptr && node.isProcessing())
            graph.leftFailed = &node;
        if (graph.stoppedAt == nullptr && !node.isProcessing() && node.isReady())
            graph.stoppedAt = &node;
        for (std::size_t iInput = 0; iInput < node.numberOfInputs(); ++iInput)
        {
            const OutputConnector* producerOutput = node.input(iInput)->connectedOutput();
            const Node* producer = producerOutput == nullptr ? nullptr : producerOutput->node();
            // The insertion fails for a node already listed, so a producer feeding two inputs is
            // queued once and a cycle still ends.
            if (producer != nullptr && listed.insert(producer).second)
                nodes.push_back(producer);
        }
    }
    return graph;
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
