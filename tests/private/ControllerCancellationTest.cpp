#include "support/LibraryTest.h"

#include <oskan/data_flow/private/ControllerProbe.h>

#include <gtest/gtest.h>

#include <vector>

using Oskan::DataFlow::Controller;
using Oskan::DataFlow::internal::CancellationGroup;
using Oskan::DataFlow::internal::ControllerProbe;

namespace {

using ControllerCancellation = OskanTest::LibraryTest;

// cancelProcess begins the cancellation before it sets the status, and sets the status before
// the context is cancelled: a flush that the new status refuses always finds a cancellation begun.
TEST_F(ControllerCancellation, BeginsTheCancellationThenSetsTheStatusThenCancelsTheContext)
{
    Controller controller;
    std::vector<Controller::teControllerStatus> statusAtStep;
    ControllerProbe::cancellation(controller).onStep([&](CancellationGroup::Step) {
        statusAtStep.push_back(controller.controllerStatus());
    });
    controller.cancelProcess();
    ControllerProbe::cancellation(controller).onStep(nullptr);

    const std::vector<Controller::teControllerStatus> expected = {Controller::eStopped, Controller::eCancelled};
    EXPECT_EQ(statusAtStep, expected) << "the status at the cancellation's first and second step";
    EXPECT_TRUE(ControllerProbe::isCancelled(controller));
}

} // namespace
