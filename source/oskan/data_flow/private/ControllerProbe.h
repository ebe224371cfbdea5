#pragma once

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/private/ControllerState.h>
#include <oskan/data_flow/private/FrameGroup.h>

#include <cstdint>

namespace Oskan {
namespace DataFlow {
namespace internal {

/// What the unit tests of the private part (tests/private) read of a controller's scheduler state
/// that a host is not given.
/// Header-only, so that a test reads the state without linking the library's private part.
class ControllerProbe
{
public:
    /// True while the controller's group is cancelled.
    static bool isCancelled(Controller& controller) noexcept
    {
        return controller.getImpl()->m_state->cancellation.isCancelled();
    }
    /// The controller's cancellation, to watch the steps of a cancelProcess (test builds).
    static CancellationGroup& cancellation(Controller& controller) noexcept
    {
        return controller.getImpl()->m_state->cancellation;
    }
    /// The threads in wait that wait for another one's clean-up after a cancellation to end.
    static int cleanUpWaiters(Controller& controller) noexcept
    {
        return controller.getImpl()->m_state->cleanUpTurn.waiting();
    }
    /// 1 plus the number of the controller's frames attached (started and not finished).
    static std::int32_t referenceCount(Controller& controller) noexcept
    {
        return 1 + controller.getImpl()->m_root->attached().value();
    }
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
