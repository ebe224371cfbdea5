#pragma once

#include <oskan/data_flow/private/CancellationGroup.h>
#include <oskan/data_flow/private/CleanUpTurn.h>
#include <oskan/data_flow/private/WalkStack.h>

#include <oneapi/tbb/task_group.h>

namespace Oskan {
namespace DataFlow {
namespace internal {

/// The private part of a controller's scheduler state, beside the context and the root that
/// ControllerImpl keeps: the one owner of its cancellation, the turn of the threads that clean up
/// after it, and the walk stack its walks borrow.
class ControllerState
{
public:
    /// The state of a controller whose cancellation group runs in `context`.
    explicit ControllerState(tbb::task_group_context& context) noexcept : cancellation(context) {}
    ControllerState(const ControllerState&) = delete;
    ControllerState& operator=(const ControllerState&) = delete;

    /// The controller's cancellation.
    CancellationGroup cancellation;
    /// Serialises the clean-ups after a cancellation: two waiters never flush the graph at once.
    CleanUpTurn cleanUpTurn;
    /// Reused by one walk at a time, so that a warm walk allocates nothing per node.
    WalkStack walkStack;
    /// What a frame dropped unstarted calls, with its pointer; changed only while no frame is
    /// attached, so a dropping thread reads it without a lock.
    bool (*droppedFrameCallback)(void*) = nullptr;
    /// The pointer handed to droppedFrameCallback.
    void* droppedFrameCallbackData = nullptr;
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
