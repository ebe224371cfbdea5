#pragma once

#include <oneapi/tbb/task_arena.h>

#include <cstdint>

namespace Oskan {
namespace DataFlow {
namespace internal {

/// The calling thread's own arena for parallel loops: `threads` threads at most, one slot of
/// them reserved for this thread, so that it never waits for room before working on its own
/// loop's slices. Made on first use and again when the scheduler was re-created (another
/// `generation`), so that no thread keeps the thread count of a terminated scheduler.
class LoopArena
{
public:
    /// The calling thread's arena for a scheduler of `threads` threads and `generation`.
    static tbb::task_arena& ofThisThread(int threads, std::uint64_t generation);
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
