/*
 * Runs one frame of a controller and hands anything it throws back to that controller.
 */
#include <oskan/data_flow/controllers/ProcessFrameTask.h>

#include <oskan/data_flow/controllers/Controller.h>

namespace Oskan {
namespace DataFlow {

ProcessFrameTask::ProcessFrameTask(Controller& controller) noexcept : m_controller(&controller) {}

void ProcessFrameTask::operator()() const noexcept
{
    // An exception that left this noexcept operator would end in std::terminate.
    try
    {
        m_controller->processFrameFunction();
    }
    catch (...)
    {
        m_controller->storeCurrentFailure(true);
    }
}

} // namespace DataFlow
} // namespace Oskan
