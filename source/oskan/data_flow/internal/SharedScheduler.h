#pragma once

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>

#include <cstddef>
#include <optional>

namespace Oskan {
namespace DataFlow {
namespace internal {

// The scheduler that all controllers share: a task arena of `threads` threads, the thread that
// enters it included. When the process may use fewer threads than that (a machine or an
// affinity mask with a single hardware thread), the process-wide parallelism limit is raised to
// the arena's size while the scheduler exists, so that the arena's worker thread exists and
// frames run without anyone waiting. A lower limit set by the host is never overridden.
class SharedScheduler
{
public:
    explicit SharedScheduler(std::size_t threads);
    SharedScheduler(const SharedScheduler&) = delete;
    SharedScheduler& operator=(const SharedScheduler&) = delete;

    tbb::task_arena& arena();
    std::size_t threadCount() const;
    // Ends the arena's threads' work in it; the object is destroyed afterwards.
    void terminate();

private:
    std::optional<tbb::global_control> m_parallelism;
    tbb::task_arena m_arena;
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
