#include <oskan/data_flow/controllers/ProcessFrameTask.h>

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/internal/ControllerImpl.h>

namespace Oskan {
namespace DataFlow {

ProcessFrameTask::ProcessFrameTask(Controller& controller) : m_controller(&controller)
{
    m_controller->getImpl()->attachFrame();
}

ProcessFrameTask::ProcessFrameTask(ProcessFrameTask&& other) noexcept : m_controller(other.m_controller)
{
    other.m_controller = nullptr;
}

ProcessFrameTask::~ProcessFrameTask()
{
    if (m_controller != nullptr)
        m_controller->getImpl()->detachFrame();
}

void ProcessFrameTask::operator()() const
{
    m_controller->processFrameFunction();
}

} // namespace DataFlow
} // namespace Oskan
