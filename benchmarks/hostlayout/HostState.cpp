/*
 * Holds one accumulator per node, each starting from a value derived from its number.
 */
#include "HostState.h"

namespace OskanBench {

HostState::HostState(std::size_t size) : accumulators_(size)
{
    for (std::size_t node = 0; node < size; ++node)
        accumulators_[node] = HostWork::initialAccumulatorOf(node);
}

std::uint64_t HostState::sinkAfterOneRun(const GraphShape& shape)
{
    HostState state(shape.size());
    // Nodes run in ascending number, so each producer needs a lower number than its consumers.
    for (std::size_t node = 0; node < shape.size(); ++node) {
        std::uint64_t sum = 0;
        for (std::size_t producer : shape.producersOf(node))
            sum += state.value(producer);
        state.run(node, sum);
    }
    return state.value(shape.sink());
}

} // namespace OskanBench
