#include "stress/StressController.h"

#include "stress/StressNode.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <limits>

namespace OskanTest {

namespace {

// The controller whose frame runs on this thread, if any.
thread_local const StressController* tFrameController = nullptr;

} // namespace

StressController::StressController(RunRecord& record) : record_(record)
{
    registerProcessingCompletedCallback(&StressController::completed, this);
}

StressController::~StressController()
{
    // Its frames use this part of the controller: they end before it goes.
    wait(std::numeric_limits<double>::max(), 0.001);
}

void StressController::processFrameFunction()
{
    record_.framesRun.fetch_add(1);
    // Frames may nest on one thread when a waiting thread runs another frame.
    const StressController* outer = tFrameController;
    tFrameController = this;
    Controller::processFrameFunction();
    tFrameController = outer;
}

bool StressController::vetoCallback(Oskan::DataFlow::Node* node)
{
    return !static_cast<StressNode*>(node)->behaviour.vetoed;
}

bool StressController::completed(void* data)
{
    auto* controller = static_cast<StressController*>(data);
    controller->record_.completions.fetch_add(1);
    if (tFrameController != controller)
        controller->record_.recordViolation("a completion callback ran outside a frame of its controller");
    return true;
}

} // namespace OskanTest
