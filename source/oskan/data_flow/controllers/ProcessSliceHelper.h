#pragma once

#include <oneapi/tbb/blocked_range.h>

#include <cstddef>

namespace Oskan {
namespace DataFlow {

class Node;

// Body of a controller's parallel loop over a node's range. A failing slice cancels the node's
// controller and stores a copy of the failure there (a preallocated out-of-memory failure when
// the copy cannot be made); nothing leaves the body.
class processSliceHelper
{
public:
    explicit processSliceHelper(Node* node) noexcept : m_node(node) {}

    void operator()(const tbb::blocked_range<std::size_t>& piece) const;

private:
    Node* m_node;
};

} // namespace DataFlow
} // namespace Oskan
