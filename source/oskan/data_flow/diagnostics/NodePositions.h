#pragma once

#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <oskan/core/OskanAllocator.h>

#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace Oskan {
namespace DataFlow {

/// Finds a node's position in a list of nodes in logarithmic time.
class NodePositions
{
public:
    /// The position of a node that is not in the list.
    static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

    /// The positions of `nodes`, taken now; later changes of the list are not seen.
    explicit NodePositions(const NodeDebugUtils::NodeList& nodes);

    /// The position of `node` in the list (the first one if it stands there twice), or npos.
    std::size_t find(const Node* node) const;

private:
    using Entry = std::pair<const Node*, std::size_t>;

    static bool byNode(const Entry& a, const Entry& b);
    static bool byNodeThenPosition(const Entry& a, const Entry& b);

    std::vector<Entry, OskanAllocator<Entry>> entries_;
};

} // namespace DataFlow
} // namespace Oskan
