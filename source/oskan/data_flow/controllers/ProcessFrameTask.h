#pragma once

namespace Oskan {
namespace DataFlow {

class Controller;

/// One asynchronous frame of a controller, run on the thread that took it from the scheduler's
/// queue: a frame-arena thread, or a thread that waits for the controller.
class ProcessFrameTask
{
public:
    /// A frame of `controller`.
    explicit ProcessFrameTask(Controller& controller) noexcept;

    /// Runs the controller's processFrameFunction. Nothing leaves a frame: what a derived frame function throws is stored in the
    /// controller (unless the frame stored a failure already) and the controller is stopped.
    void operator()() const noexcept;

private:
    Controller* m_controller;
};

} // namespace DataFlow
} // namespace Oskan
