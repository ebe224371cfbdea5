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
    /// A walk for `controller`, on the stack `steps`.
    GraphWalk(Controller& controller, WalkStack::Steps& steps) noexcept;
    GraphWalk(const GraphWalk&) = delete;
    GraphWalk& operator=(const GraphWalk&) = delete;

    /// Walks from `start`.
    void run(Node* start);

private:
    bool visit(Node* node);
    Node* nextProducer(WalkStack::Step& step) const;
    void processReadyNode(Node* node, std::uint32_t completed);
    void pushStep(Node* node, std::uint32_t completedProcessings);
    void popStep();
    void clearWalkMarks() noexcept;

    Controller& m_controller;
    WalkStack::Steps& m_steps;
    ProcessingWalk m_processing;
};

} // namespace DataFlow
} // namespace Oskan
