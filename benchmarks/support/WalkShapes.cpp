/*
 * Registers one benchmark function under all three shapes and turns a running benchmark's shape
 * back into a graph.
 */
#include "WalkShapes.h"

namespace OskanBench {

GraphShape walkShapeFor(const benchmark::State& state, WalkShape shape)
{
    switch (shape) {
    case WalkShape::eChain:
        // Only chains read the benchmark argument; for tree and diamond it merely labels the name,
        // and the constants set the size.
        return GraphShape::chain(std::size_t(state.range(0)));
    case WalkShape::eTree:
        return GraphShape::reductionTree(kTreeDepth);
    case WalkShape::eDiamond:
        break;
    }
    return GraphShape::diamond(kDiamondWidth);
}

void registerWalkShapes(const std::string& prefix, const std::string& name,
                        void (*function)(benchmark::State&, WalkShape))
{
    // Prefix "host" and name "walk" give "host/chain/walk".
    const std::string head = prefix.empty() ? std::string() : prefix + "/";
    // The shape is passed on as the function's second argument. Real time is used because work may
    // run on other threads.
    benchmark::RegisterBenchmark((head + "chain/" + name).c_str(), function, WalkShape::eChain)
        ->ArgName("nodes")->Arg(10)->Arg(100)->Arg(1000)->UseRealTime();
    benchmark::RegisterBenchmark((head + "tree/" + name).c_str(), function, WalkShape::eTree)
        ->ArgName("depth")->Arg(kTreeDepth)->UseRealTime();
    benchmark::RegisterBenchmark((head + "diamond/" + name).c_str(), function, WalkShape::eDiamond)
        ->ArgName("width")->Arg(kDiamondWidth)->UseRealTime();
}

} // namespace OskanBench
