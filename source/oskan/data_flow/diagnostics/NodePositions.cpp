#include <oskan/data_flow/diagnostics/NodePositions.h>

#include <oskan/core/AllocationSite.h>

#include <algorithm>
#include <functional>

namespace Oskan {
namespace DataFlow {

NodePositions::NodePositions(const NodeDebugUtils::NodeList& nodes)
{
    OSKAN_ALLOCATING(entries_.reserve(nodes.size()));
    for (std::size_t position = 0; position < nodes.size(); ++position)
        entries_.emplace_back(nodes[position], position);
    // Ordered by node, then position: a node that stands twice is found at its first position.
    // std::sort, unlike std::stable_sort, asks for no buffer of its own.
    std::sort(entries_.begin(), entries_.end(), byNodeThenPosition);
}

std::size_t NodePositions::find(const Node* node) const
{
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), Entry(node, 0), byNode);
    return found != entries_.end() && found->first == node ? found->second : npos;
}

bool NodePositions::byNode(const Entry& a, const Entry& b)
{
    // std::less orders pointers to unrelated objects consistently, which the built-in < does not
    // guarantee.
    return std::less<const Node*>()(a.first, b.first);
}

bool NodePositions::byNodeThenPosition(const Entry& a, const Entry& b)
{
    return byNode(a, b) || (!byNode(b, a) && a.second < b.second);
}

} // namespace DataFlow
} // namespace Oskan
