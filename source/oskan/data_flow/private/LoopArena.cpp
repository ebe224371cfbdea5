/*
 * Keeps one task arena per thread and re-initializes it when the caller passes a different
 * generation.
 */
#include <oskan/data_flow/private/LoopArena.h>

namespace Oskan {
namespace DataFlow {
namespace internal {

namespace {

struct ThreadLoopArena
{
    tbb::task_arena arena;
    // SharedScheduler numbers generations from 1, so 0 forces initialization on first use.
    std::uint64_t generation = 0;
};

} // namespace

tbb::task_arena& LoopArena::ofThisThread(int threads, std::uint64_t generation)
{
    thread_local ThreadLoopArena t_loops;
    if (t_loops.generation != generation)
    {
        // initialize() leaves an active arena as it is, so new settings need terminate() first.
        if (t_loops.arena.is_active())
            t_loops.arena.terminate();
        t_loops.arena.initialize(threads, 1);
        t_loops.generation = generation;
    }
    return t_loops.arena;
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
