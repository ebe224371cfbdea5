#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

namespace OskanBench {

// Records how many units of work (nodes, rows, lookups, round trips) one iteration does, as
// the counter "units" that the ratio table divides by, and as items per second.
inline void reportUnits(benchmark::State& state, std::size_t unitsPerIteration)
{
    state.counters["units"] = benchmark::Counter(double(unitsPerIteration));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(unitsPerIteration));
}

} // namespace OskanBench
