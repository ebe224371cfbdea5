#pragma once

namespace Oskan {
namespace DataFlow {

class Controller;
class Node;

/// One walk of a controller on the calling thread and the node it processes now, so that a node
/// reaches the controller whose walk is processing it (Controller::processingController). The
/// walk keeps the record on its stack; the records of one thread form a list, innermost first,
/// so keeping them allocates nothing.
class ProcessingWalk
{
public:
    /// Announces a walk of `controller` on this thread for the lifetime of the object.
    explicit ProcessingWalk(Controller& controller) noexcept;
    /// Ends the announcement.
    ~ProcessingWalk();
    ProcessingWalk(const ProcessingWalk&) = delete;
    ProcessingWalk& operator=(const ProcessingWalk&) = delete;

    /// Names the node the walk processes now; null when it processes none.
    void setNode(const Node* node) noexcept { m_node = node; }

    /// The controller of the innermost walk on this thread that is processing `node`, or null.
    static Controller* controllerProcessing(const Node* node) noexcept;

private:
    static const ProcessingWalk*& innermost() noexcept;

    Controller& m_controller;
    const Node* m_node;
    const ProcessingWalk* m_previous;
};

} // namespace DataFlow
} // namespace Oskan
