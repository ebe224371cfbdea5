#pragma once

#include "GraphShape.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace OskanBench {

// The graph shapes of the walk benchmarks of both families: chains of 10, 100 and 1,000 nodes,
// a binary reduction tree of depth 6 and a diamond of width 64.
enum class WalkShape
{
    eChain,
    eTree,
    eDiamond
};

constexpr std::size_t kTreeDepth = 6;
constexpr std::size_t kDiamondWidth = 64;

// The shape of a benchmark registered by registerWalkShapes (a chain's length is its argument).
GraphShape walkShapeFor(const benchmark::State& state, WalkShape shape);

// Registers `function` as PREFIX/chain/NAME/nodes:N, PREFIX/tree/NAME/depth:6 and
// PREFIX/diamond/NAME/width:64 (without "PREFIX/" when the prefix is empty).
void registerWalkShapes(const std::string& prefix, const std::string& name,
                        void (*function)(benchmark::State&, WalkShape));

} // namespace OskanBench
