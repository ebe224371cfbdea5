#include <oskan/data_flow/controllers/GraphWalk.h>

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/nodes/NodeContext.h>
#include <oskan/data_flow/private/NodeWalkAccess.h>

#include <oskan/core/AllocationSite.h>
#include <oskan/core/Check.h>

#include <algorithm>
#include <mutex>

namespace Oskan {
namespace DataFlow {

GraphWalk::GraphWalk(Controller& controller) noexcept : m_controller(controller), m_processing(controller) {}

// The walk keeps one step per node whose producers it is following. A node is processed when
// its step is popped (all its inputs followed), or at once when it is ready on arrival. Every
// arrival goes through the one call of visit below, so that it is inlined into the loop.
void GraphWalk::run(Node* start, WalkStack::Steps& steps)
{
    try
    {
        Node* arriving = start;
        for (;;)
        {
            if (arriving != nullptr)
                visit(arriving, steps);
            if (steps.empty())
                return;
            arriving = nextProducer(steps.back());
            if (arriving != nullptr)
                continue;
            Node* node = steps.back().node;
            const std::uint32_t completed = steps.back().completedProcessings;
            popStep(steps);
            if (node->isReady())
                processReadyNode(node, completed);
        }
    }
    catch (...)
    {
        clearWalkMarks(steps);
        throw;
    }
}

// Arrival at a node: true when its producers must be followed (a step was pushed).
inline bool GraphWalk::visit(Node* node, WalkStack::Steps& steps)
{
    if (NodeWalkAccess::isBusy(*node))
    {
        // Processed by another walk: wait until it is done, then go on without it.
        NodeWalkAccess::waitUntilReleased(*node);
        return false;
    }
    const std::uint32_t completed = NodeWalkAccess::completedProcessings(*node);
    if (node->isReady())
    {
        processReadyNode(node, completed);
        return false;
    }
    pushStep(steps, node, completed);
    return true;
}

// The producer to visit next for the node of `step`, or null when following its inputs ends.
inline Node* GraphWalk::nextProducer(WalkStack::Step& step) const
{
    Node* node = step.node;
    while (step.nextInput < NodeWalkAccess::inputCount(*node))
    {
        if (m_controller.controllerStatus() != Controller::eRunning)
            return nullptr;
        InputConnector* input = NodeWalkAccess::input(*node, step.nextInput++);
        OutputConnector* producerOutput = input->connectedOutput();
        OSKAN_CHECK_WHERE(producerOutput, NodeContext::ofInput(*node, *input));
        if (producerOutput->hasData())
            continue;
        Node* producer = producerOutput->node();
        OSKAN_CHECK_WHERE(producer, NodeContext::ofInput(*node, *input));
        return producer;
    }
    return nullptr;
}

// `completed` is the node's count of completed processings when this walk found it idle. While
// the node's callbacks and processing run, the walk's record names it, for processingController.
void GraphWalk::processReadyNode(Node* node, std::uint32_t completed)
{
    std::lock_guard<NodeMutex> lock(NodeWalkAccess::lockOf(*node));
    // Another walk may have processed the node, or failed in it, since this one found it idle.
    if (!NodeWalkAccess::beginProcessing(*node, completed))
        return;
    // The record names the node until the walk processes another one or ends: nothing runs on this
    // thread in between that could ask for this node.
    m_processing.setNode(node);
    if (m_controller.makeCallbacks(node))
    {
        node->process();
        NodeWalkAccess::endProcessing(*node, completed, true);
    }
    else
    {
        NodeWalkAccess::endProcessing(*node, completed, false);
        m_controller.stop();
    }
}

// Marks the node with the walk's identity (the address of its stack). A node that already
// carries that mark, or that another walk has marked but that is on this walk's path, closes a
// cycle of links along which no output holds data: following it would never end.
inline void GraphWalk::pushStep(WalkStack::Steps& steps, Node* node, std::uint32_t completedProcessings)
{
    const void* const walk = &steps;
    OSKAN_ALLOCATING(steps.push_back(WalkStack::Step{node, 0, false, completedProcessings}));
    const void* mark = nullptr;
    if (NodeWalkAccess::mark(*node, walk, mark))
    {
        steps.back().marked = true;
        return;
    }
    const bool onPath = mark == walk || std::any_of(steps.begin(), steps.end() - 1,
                                                    [node](const WalkStack::Step& step) { return step.node == node; });
    OSKAN_CHECK_TEXT_WHERE(!onPath, "Cycle of links: the node is its own producer", NodeContext::of(*node));
}

inline void GraphWalk::popStep(WalkStack::Steps& steps)
{
    const WalkStack::Step& step = steps.back();
    if (step.marked)
        NodeWalkAccess::unmark(*step.node);
    steps.pop_back();
}

void GraphWalk::clearWalkMarks(WalkStack::Steps& steps) noexcept
{
    while (!steps.empty())
        popStep(steps);
}

} // namespace DataFlow
} // namespace Oskan
