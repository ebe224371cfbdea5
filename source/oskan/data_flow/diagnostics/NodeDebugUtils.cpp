/*
 * Collects the nodes linked to a start node and passes that list to one of two writers. The walk
 * keeps its own stack instead of recursing, so a long chain of nodes does not deepen the call
 * stack. The text dump reorders the list to put producers first, while the DOT output keeps the
 * walk's order.
 */
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <oskan/data_flow/diagnostics/DotGraphPrinter.h>
#include <oskan/data_flow/diagnostics/GraphLinks.h>
#include <oskan/data_flow/diagnostics/GraphWriteOrder.h>
#include <oskan/data_flow/nodes/Node.h>

#include <oskan/core/AllocationSite.h>

#include <functional>
#include <ostream>
#include <set>

namespace Oskan {
namespace DataFlow {
namespace NodeDebugUtils {

namespace {

const char* const kSeparator = "==========================================\n";

using NodeSet = std::set<const Node*, std::less<const Node*>, OskanAllocator<const Node*>>;

void pushIfPresent(NodeList& stack, const Node* node)
{
    if (node != nullptr)
        OSKAN_ALLOCATING(stack.push_back(node));
}

// Producers of the inputs first, then consumers of the outputs: the last consumer is visited next.
void pushNeighbours(NodeList& stack, const Node& node)
{
    for (std::size_t i = 0; i < node.numberOfInputs(); ++i)
        pushIfPresent(stack, GraphLinks::producerOf(node.input(i)));
    for (std::size_t i = 0; i < node.numberOfOutputs(); ++i)
        pushIfPresent(stack, GraphLinks::consumerOf(node.output(i)));
}

} // namespace

NodeList getReachableNodes(const Node* start)
{
    NodeList reachable;
    NodeList stack;
    NodeSet visited;
    pushIfPresent(stack, start);
    while (!stack.empty())
    {
        const Node* node = stack.back();
        stack.pop_back();
        // A node can be pushed once per link before it is visited. Dropping the repeats here also
        // ends the walk on cycles.
        if (!OSKAN_ALLOCATING(visited.insert(node)).second)
            continue;
        OSKAN_ALLOCATING(reachable.push_back(node));
        pushNeighbours(stack, *node);
    }
    return reachable;
}

void writeGraph(std::ostream& stream, const Node* start)
{
    stream << kSeparator;
    // Kept in a named variable because the order object holds a reference to the list; a temporary
    // would be gone before order() reads it.
    const NodeList queue = getReachableNodes(start);
    GraphWriteOrder writeOrder(queue);
    for (const Node* node : writeOrder.order())
        node->debugWrite(stream);
    stream << kSeparator;
}

void writeDot(std::ostream& stream, const Node* start)
{
    DotGraphPrinter(getReachableNodes(start)).print(stream);
}

} // namespace NodeDebugUtils
} // namespace DataFlow
} // namespace Oskan
