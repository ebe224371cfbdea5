#pragma once

#include "HostWork.h"

#include "support/GraphShape.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OskanBench {

// The accumulators of a host-layout graph in a plain vector: the node state of the flow-graph
// peers, and the reference that the benchmarks check their first run against.
class HostState
{
public:
    explicit HostState(std::size_t size);

    // Node `node`'s work, given the sum of its producers' values; returns its new value.
    std::uint64_t run(std::size_t node, std::uint64_t producerSum)
    {
        accumulators_[node] = HostWork::mixed(accumulators_[node], producerSum + HostWork::seedOf(node));
        return accumulators_[node];
    }
    std::uint64_t value(std::size_t node) const { return accumulators_[node]; }

    // The sink's value after one run of the whole graph from the initial state.
    static std::uint64_t sinkAfterOneRun(const GraphShape& shape);

private:
    std::vector<std::uint64_t> accumulators_;
};

} // namespace OskanBench
