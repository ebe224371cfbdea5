#pragma once

#include <oskan/data_flow/private/ProcessingWalk.h>
#include <oskan/data_flow/private/WalkStack.h>

#include <cstdint>

namespace Oskan {
namespace DataFlow {

class Controller;
class Node;

/// One walk of a controller's graph on the calling thread: processes a node after the producers
/// it needs, depth first. The path is kept on a borrowed explicit stack, so long chains do not
/// grow the call stack. A not-ready node met again on its own path is a cycle of links and throws
/// "Cycle of links: the node is its own producer".
class GraphWalk
{
public:
    /// A walk for `controller`.
    explicit GraphWalk(Controller& controller) noexcept;
    GraphWalk(const GraphWalk&) = delete;
    GraphWalk& operator=(const GraphWalk&) = delete;

    /// Walks from `start`, keeping the path on the borrowed stack `steps`.
    void run(Node* start, WalkStack::Steps& steps);

private:
    // The stack is passed along rather than kept as a member, so that it stays in a register
    // across the node's virtual calls.
    bool visit(Node* node, WalkStack::Steps& steps);
    Node* nextProducer(WalkStack::Step& step) const;
    void processReadyNode(Node* node, std::uint32_t completed);
    static void pushStep(WalkStack::Steps& steps, Node* node, std::uint32_t completedProcessings);
    static void popStep(WalkStack::Steps& steps);
    static void clearWalkMarks(WalkStack::Steps& steps) noexcept;

    Controller& m_controller;
    ProcessingWalk m_processing;
};

} // namespace DataFlow
} // namespace Oskan
