/*
 * Turns a changed node or a changed parameter into the set of nodes that must be recomputed, and
 * flushes that set in one call. The set is collected in full before the controller is touched, so
 * a failed allocation or a refused flush leaves the graph as it was. Dirty flags are only read
 * while collecting and are cleared last, once the flush was accepted.
 */
#include <oskan/data_flow/kit/Invalidation.h>

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/nodes/Node.h>
#include <oskan/data_flow/parameters/ParameterBase.h>

#include <oskan/core/AllocationSite.h>

#include <unordered_set>

namespace Oskan {
namespace DataFlow {
namespace Kit {

namespace {

// Lists every node downstream of the nodes in `nodes` (which are listed already) at the end of
// `nodes`, each once: a breadth-first walk along the outputs' links, with `listed` as its marks.
void appendDownstream(Controller::NodeList& nodes, std::unordered_set<const Node*>& listed)
{
    // The list is also the queue of the walk: size() is read again on each pass, so nodes appended
    // below are visited in turn. With links A to B to A, the list ends as A, B, because A is
    // already marked.
    for (std::size_t next = 0; next < nodes.size(); ++next)
    {
        Node& node = *nodes[next];
        for (std::size_t iOutput = 0; iOutput < node.numberOfOutputs(); ++iOutput)
        {
            const InputConnector* consumerInput = node.output(iOutput)->connectedInput();
            Node* consumer = consumerInput == nullptr ? nullptr : consumerInput->node();
            if (consumer != nullptr && listed.insert(consumer).second)
                OSKAN_ALLOCATING(nodes.push_back(consumer));
        }
    }
}

bool reportsChange(const Node& node)
{
    for (const ParameterSet::Pointer& parameter : node.parameters())
    {
        // Only looks at the flag; clearing it here would lose the change if the flush were then
        // refused.
        if (parameter->isDirty())
            return true;
    }
    return false;
}

} // namespace

Controller::NodeList downstreamOf(Node& node)
{
    Controller::NodeList nodes;
    OSKAN_ALLOCATING(nodes.push_back(&node));
    std::unordered_set<const Node*> listed{&node};
    appendDownstream(nodes, listed);
    return nodes;
}

bool flushDownstream(Controller& controller, Node& node)
{
    return controller.flushNodes(downstreamOf(node));
}

bool flushChanged(Controller& controller)
{
    Controller::NodeList nodes;
    std::unordered_set<const Node*> listed;
    for (auto node = controller.nodesBegin(); node != controller.nodesEnd(); ++node)
    {
        if (reportsChange(**node) && listed.insert(*node).second)
            OSKAN_ALLOCATING(nodes.push_back(*node));
    }
    // Appending leaves the front of the list alone, so the first `changed` entries remain the
    // nodes whose own parameters changed.
    const std::size_t changed = nodes.size();
    appendDownstream(nodes, listed);
    if (!controller.flushNodes(nodes))
        return false;
    // Called for its side effect of clearing the first dirty flags; the answer is not needed.
    for (std::size_t iNode = 0; iNode < changed; ++iNode)
        nodes[iNode]->hasDirtyParameters();
    return true;
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
