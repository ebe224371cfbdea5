#pragma once

#include <oskan/data_flow/nodes/Node.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Oskan {
namespace DataFlow {

class InputConnector;

/// The few operations on a node's walk state that a graph walk makes: its processing flag and
/// count of completed processings under its lock, and its mark on a walk's path. Only the
/// library's walk uses it; a host never sees the state it changes.
class NodeWalkAccess
{
public:
    /// True while some walk processes the node (or failed in it and left it so).
    static bool isBusy(const Node& node) noexcept { return node.iProcessing_.load(std::memory_order_relaxed) > 0; }
    /// Blocks until the walk that holds the node's lock has released it.
    static void waitUntilReleased(Node& node)
    {
        node.mutex_.lock();
        node.mutex_.unlock();
    }
    /// How often a walk completed processing the node.
    static std::uint32_t completedProcessings(const Node& node) noexcept
    {
        return node.uCompletedProcessings_.load(std::memory_order_relaxed);
    }
    /// The node's lock, held while a walk processes it.
    static NodeMutex& lockOf(Node& node) noexcept { return node.mutex_; }

    /// With the node's lock held: marks the node as being processed, unless another walk has
    /// processed it, or failed in it, since this walk found it idle with `completed`.
    static bool beginProcessing(Node& node, std::uint32_t completed) noexcept
    {
        if (isBusy(node) || completedProcessings(node) != completed)
            return false;
        node.iProcessing_.store(1, std::memory_order_relaxed);
        return true;
    }
    /// With the node's lock held: ends its processing; `processed` counts it as completed.
    static void endProcessing(Node& node, std::uint32_t completed, bool processed) noexcept
    {
        node.iProcessing_.store(0, std::memory_order_relaxed);
        if (processed)
            node.uCompletedProcessings_.store(completed + 1, std::memory_order_relaxed);
    }

    /// Marks the node as on the path of `walk`; false, with `holder` the walk that has it,
    /// when a walk (this one included) has marked it already.
    static bool mark(Node& node, const void* walk, const void*& holder) noexcept
    {
        holder = nullptr;
        return node.pWalkMark_.compare_exchange_strong(holder, walk, std::memory_order_relaxed);
    }
    /// Removes the node's mark.
    static void unmark(Node& node) noexcept { node.pWalkMark_.store(nullptr, std::memory_order_relaxed); }

    /// The node's number of inputs.
    static std::size_t inputCount(const Node& node) noexcept { return node.aInputs_.size(); }
    /// The input at `index`, below inputCount().
    static InputConnector* input(const Node& node, std::size_t index) noexcept { return node.aInputs_[index]; }
};

} // namespace DataFlow
} // namespace Oskan
