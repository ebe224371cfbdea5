/*
 * Sizes one task arena and, where the process-wide limit is below that size, holds a raised limit
 * for as long as the object lives.
 */
#include <oskan/data_flow/internal/SharedScheduler.h>

namespace Oskan {
namespace DataFlow {
namespace internal {

SharedScheduler::SharedScheduler(std::size_t threads)
    : m_parallelism(), m_arena(static_cast<int>(threads))
{
    if (tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) < threads)
        m_parallelism.emplace(tbb::global_control::max_allowed_parallelism, threads);
    // An arena otherwise initializes on first use; here that happens once the limit is already
    // raised.
    m_arena.initialize();
}

tbb::task_arena& SharedScheduler::arena()
{
    return m_arena;
}

std::size_t SharedScheduler::threadCount() const
{
    return static_cast<std::size_t>(m_arena.max_concurrency());
}

void SharedScheduler::terminate()
{
    if (m_arena.is_active())
        m_arena.terminate();
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
