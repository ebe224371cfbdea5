#pragma once

#include <cstddef>
#include <cstdint>

namespace OskanBench {

// The work of one node of the host-layout graphs, shared by the host nodes, the floor and the
// flow-graph peers so that all do exactly the same arithmetic: the sum of the producers' values
// plus the node's seed, mixed into the node's accumulator by a few multiply-xor rounds.
namespace HostWork {

inline std::uint64_t seedOf(std::size_t node)
{
    return 2 * std::uint64_t(node) + 1;
}

inline std::uint64_t initialAccumulatorOf(std::size_t node)
{
    return std::uint64_t(node) * 0x2545F4914F6CDD1Dull;
}

// The accumulator after mixing in `sum` (producers' values plus the seed).
inline std::uint64_t mixed(std::uint64_t accumulator, std::uint64_t sum)
{
    std::uint64_t value = accumulator ^ sum;
    for (int round = 0; round < 3; ++round) {
        value *= 0x9E3779B97F4A7C15ull;
        value ^= value >> 29;
    }
    return value;
}

} // namespace HostWork
} // namespace OskanBench
