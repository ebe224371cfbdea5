#pragma once

#include <oneapi/tbb/blocked_range.h>

#include <cstddef>

namespace Oskan {
namespace DataFlow {

class Controller;
class Node;

/// Body of a controller's parallel loop over a node's range. A failing slice cancels the
/// controller that runs the loop and stores a copy of the failure there (a preallocated
/// out-of-memory failure when the copy cannot be made); nothing leaves the body.
class processSliceHelper
{
public:
    /// The body of `controller`'s loop over the range of `node`.
    processSliceHelper(Node* node, Controller& controller) noexcept : m_node(node), m_controller(&controller) {}

    /// Calls the node's processSlice for `piece`.
    void operator()(const tbb::blocked_range<std::size_t>& piece) const;

private:
    Node* m_node;
    // The controller whose processSlices runs the loop: the node's own in every graph that
    // processes it, and never one that was destroyed or never set.
    Controller* m_controller;
};

} // namespace DataFlow
} // namespace Oskan
