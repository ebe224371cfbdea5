#pragma once

#include <oskan/data_flow/private/CancellationGroup.h>
#include <oskan/data_flow/private/FrameGroup.h>

#include <oneapi/tbb/task_group.h>

namespace OskanTest {

// The pieces of one controller's scheduler state, without a controller: a context, its
// cancellation and its frame group.
struct GroupState
{
    tbb::task_group_context context{tbb::task_group_context::isolated};
    Oskan::DataFlow::internal::CancellationGroup cancellation{context};
    Oskan::DataFlow::internal::FrameGroup frames{cancellation};
};

} // namespace OskanTest
