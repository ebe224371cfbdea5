#pragma once

#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <oskan/core/OskanAllocator.h>

#include <cstddef>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace Oskan {
namespace DataFlow {

/// The order in which the graph writer's queue writes a list of nodes, computed without running
/// the queue. The queue keeps its nodes in list order and only rotates, so it acts as a cursor
/// going round the list: the next node written is the first one at or after the cursor, cyclically,
/// whose producers are all written. When there is none (a cycle), the queue would go once round
/// without writing and then force the node at the cursor, the first unwritten one at or after it.
/// Each step is a lookup in an ordered set: O((nodes + links) log nodes) in all.
class GraphWriteOrder
{
public:
    /// A list of nodes.
    using NodeList = NodeDebugUtils::NodeList;

    /// `queue`: the nodes in their queue order, each once. Producers outside the list are never
    /// written, as in the queue. The list must outlive the object.
    explicit GraphWriteOrder(const NodeList& queue);

    /// The nodes of the queue in the order they are written.
    NodeList order();

private:
    using PositionList = std::vector<std::size_t, OskanAllocator<std::size_t>>;
    using PositionSet = std::set<std::size_t, std::less<std::size_t>, OskanAllocator<std::size_t>>;
    using Link = std::pair<std::size_t, std::size_t>; // producer position, consumer position
    using LinkList = std::vector<Link, OskanAllocator<Link>>;
    void collectLinks();
    std::size_t nextToWrite() const;
    void write(std::size_t position);
    void releaseConsumersOf(std::size_t position);

    const NodeList& queue_;
    // Per position: links into the node whose producer is not written yet.
    PositionList pendingProducers_;
    // Every producer-to-consumer link between nodes of the list, sorted by producer.
    LinkList links_;
    PositionSet unwritten_;
    // Unwritten positions whose producers are all written.
    PositionSet ready_;
    // The position after the last one written: where the queue's front stands.
    std::size_t cursor_;
};

} // namespace DataFlow
} // namespace Oskan
