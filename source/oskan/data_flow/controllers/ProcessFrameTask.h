#pragma once

namespace Oskan {
namespace DataFlow {

class Controller;

// One asynchronous frame of a controller, run by the controller's task group. While the task
// exists it counts as a frame attached to the controller; it is moved into the scheduler's
// task, so exactly one instance holds the attachment at any time.
class ProcessFrameTask
{
public:
    explicit ProcessFrameTask(Controller& controller);
    ProcessFrameTask(ProcessFrameTask&& other) noexcept;
    ProcessFrameTask(const ProcessFrameTask&) = delete;
    ProcessFrameTask& operator=(const ProcessFrameTask&) = delete;
    ProcessFrameTask& operator=(ProcessFrameTask&&) = delete;
    // Detaches the frame, whether it ran or was cancelled before it started.
    ~ProcessFrameTask();

    // Runs the frame: the controller's processFrameFunction.
    void operator()() const;

private:
    Controller* m_controller;
};

} // namespace DataFlow
} // namespace Oskan
