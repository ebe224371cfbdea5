/*
 * Computes a producers-first order of a node list by counting, per node, the links whose producer
 * is unwritten. The constructor fills the counts, the sorted links and the position sets; order()
 * then consumes them, repeatedly picking a position and releasing its consumers. A second call of
 * order() therefore returns an empty list.
 */
#include <oskan/data_flow/diagnostics/GraphWriteOrder.h>

#include <oskan/data_flow/diagnostics/GraphLinks.h>
#include <oskan/data_flow/diagnostics/NodePositions.h>
#include <oskan/data_flow/nodes/Node.h>

#include <oskan/core/AllocationSite.h>

#include <algorithm>

namespace Oskan {
namespace DataFlow {

GraphWriteOrder::GraphWriteOrder(const NodeList& queue)
    : queue_(queue), pendingProducers_(OSKAN_ALLOCATING(PositionList(queue.size(), 0))), cursor_(0)
{
    collectLinks();
    for (std::size_t position = 0; position < queue_.size(); ++position)
    {
        OSKAN_ALLOCATING(unwritten_.insert(unwritten_.end(), position));
        if (pendingProducers_[position] == 0)
            OSKAN_ALLOCATING(ready_.insert(ready_.end(), position));
    }
}

GraphWriteOrder::NodeList GraphWriteOrder::order()
{
    NodeList written;
    OSKAN_ALLOCATING(written.reserve(unwritten_.size()));
    while (!unwritten_.empty())
    {
        const std::size_t position = nextToWrite();
        write(position);
        written.push_back(queue_[position]);
    }
    return written;
}

void GraphWriteOrder::collectLinks()
{
    const NodePositions positions(queue_);
    for (std::size_t consumer = 0; consumer < queue_.size(); ++consumer)
    {
        const Node& node = *queue_[consumer];
        for (std::size_t i = 0; i < node.numberOfInputs(); ++i)
        {
            const Node* producer = GraphLinks::producerOf(node.input(i));
            if (producer == nullptr)
                continue;
            // Counted before the lookup: a producer outside the list keeps the count above zero,
            // so its consumer is written only when no position is ready.
            ++pendingProducers_[consumer];
            const std::size_t position = positions.find(producer);
            if (position != NodePositions::npos)
                OSKAN_ALLOCATING(links_.emplace_back(position, consumer));
        }
    }
    std::sort(links_.begin(), links_.end());
}

std::size_t GraphWriteOrder::nextToWrite() const
{
    // With cursor 3, ready positions {1, 5} give 5, while {1, 2} wrap round to 1. Needs a
    // non-empty unwritten_, which the loop in order() ensures.
    const PositionSet& candidates = ready_.empty() ? unwritten_ : ready_;
    const auto atOrAfterCursor = candidates.lower_bound(cursor_);
    return atOrAfterCursor != candidates.end() ? *atOrAfterCursor : *candidates.begin();
}

void GraphWriteOrder::write(std::size_t position)
{
    unwritten_.erase(position);
    ready_.erase(position);
    cursor_ = position + 1;
    releaseConsumersOf(position);
}

void GraphWriteOrder::releaseConsumersOf(std::size_t position)
{
    // No consumer position is below 0, so the search lands on this producer's first link.
    auto link = std::lower_bound(links_.begin(), links_.end(), Link(position, 0));
    for (; link != links_.end() && link->first == position; ++link)
    {
        const std::size_t consumer = link->second;
        // Two links from one producer were counted twice and are released twice. A node forced out
        // of a cycle can reach zero after it was written and must not become ready again.
        if (--pendingProducers_[consumer] == 0 && unwritten_.count(consumer) != 0)
            OSKAN_ALLOCATING(ready_.insert(consumer));
    }
}

} // namespace DataFlow
} // namespace Oskan
