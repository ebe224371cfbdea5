#pragma once

#include <oskan/data_flow/private/CancellationGroup.h>
#include <oskan/data_flow/private/WalkStack.h>

#include <oneapi/tbb/task_group.h>

#include <cstddef>

namespace Oskan {
namespace DataFlow {
namespace internal {

/// The private part of a controller's scheduler state, beside the context and the root that
/// ControllerImpl keeps: the one owner of its cancellation, the walk stack its walks borrow, and
/// the thread count it was made with.
class ControllerState
{
public:
    /// The state of a controller whose cancellation group runs in `context`, made with the
    /// thread-count setting `threadCount`.
    ControllerState(tbb::task_group_context& context, std::size_t threadCount) noexcept
        : cancellation(context), threadCount(threadCount)
    {}
    ControllerState(const ControllerState&) = delete;
    ControllerState& operator=(const ControllerState&) = delete;

    /// The controller's cancellation.
    CancellationGroup cancellation;
    /// Reused by one walk at a time, so that a warm walk allocates nothing per node.
    WalkStack walkStack;
    /// The count the controller asked for, used if it must re-create a terminated scheduler.
    const std::size_t threadCount;
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
