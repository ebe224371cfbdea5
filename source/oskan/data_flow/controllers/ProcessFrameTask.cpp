/*
 * Runs one frame of a controller and turns whatever it throws into a failure stored in that
 * controller.
 */
#include <oskan/data_flow/controllers/ProcessFrameTask.h>

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/internal/ThreadWalks.h>

namespace Oskan {
namespace DataFlow {

ProcessFrameTask::ProcessFrameTask(Controller& controller) noexcept : m_controller(&controller) {}

void ProcessFrameTask::operator()() const noexcept
{
    // Declared outside the try block, so the record still exists while the handler stores the
    // failure.
    internal::ThreadWalks::Record frame(*m_controller->getImpl(), internal::ThreadWalks::eFrame);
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
