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

GraphWalk::GraphWalk(Controller& controller, WalkStack::Steps& steps) noexcept
    : m_controller(controller), m_steps(steps), m_processing(controller)
{}

// The walk keeps one step per node whose producers it is following. A node is processed when
// its step is popped (all its inputs followed), or at once when it is ready on arrival. Every
// arrival goes through the one call of visit below, so that it is inlined into the loop.
void GraphWalk::run(Node* start)
{
    try
    {
        Node* arriving = start;
        for (;;)
        {
            if (arriving != nullptr)
                visit(arriving);
            if (m_steps.empty())
                return;
            arriving = nextProducer(m_steps.back());
            if (arriving != nullptr)
                continue;
            Node* node = m_steps.back().node;
            const std::uint32_t completed = m_steps.back().completedProcessings;
            popStep();
            if (node->isReady())
                processReadyNode(node, completed);
        }
    }
    catch (...)
    {
        clearWalkMarks();
        throw;
    }
}

// Arrival at a node: true when its producers must be followed (a step was pushed).
inline bool GraphWalk::visit(Node* node)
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
    pushStep(node, completed);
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
    m_processing.setNode(node);
    const bool agreed = m_controller.makeCallbacks(node);
    if (agreed)
        node->process();
    NodeWalkAccess::endProcessing(*node, completed, agreed);
    m_processing.setNode(nullptr);
    if (!agreed)
        m_controller.stop();
}

// Marks the node with the walk's identity (the address of its stack). A node that already
// carries that mark, or that another walk has marked but that is on this walk's path, closes a
// cycle of links along which no output holds data: following it would never end.
inline void GraphWalk::pushStep(Node* node, std::uint32_t completedProcessings)
{
    const void* const walk = &m_steps;
    OSKAN_ALLOCATING(m_steps.push_back(WalkStack::Step{node, 0, false, completedProcessings}));
    const void* mark = nullptr;
    if (NodeWalkAccess::mark(*node, walk, mark))
    {
        m_steps.back().marked = true;
        return;
    }
    const bool onPath = mark == walk || std::any_of(m_steps.begin(), m_steps.end() - 1,
                                                    [node](const WalkStack::Step& step) { return step.node == node; });
    OSKAN_CHECK_TEXT_WHERE(!onPath, "Cycle of links: the node is its own producer", NodeContext::of(*node));
}

inline void GraphWalk::popStep()
{
    const WalkStack::Step& step = m_steps.back();
    if (step.marked)
        NodeWalkAccess::unmark(*step.node);
    m_steps.pop_back();
}

void GraphWalk::clearWalkMarks() noexcept
{
    while (!m_steps.empty())
        popStep();
}

} // namespace DataFlow
} // namespace Oskan
