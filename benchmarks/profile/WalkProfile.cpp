// Runs Controller::process then flushGraph RUNS times on one benchmark graph (or, with "calls",
// the same calls on the nodes without the walk: CallReplay::run then flush) and prints how many
// nodes were processed, so that an instruction count of those calls (callgrind's inclusive cost,
// see tools/walk-instructions.sh) can be divided by the processed nodes.
//
// Usage: oskan_walk_profile walk|calls host|library chain|tree|diamond [SIZE [RUNS]]
//   SIZE: nodes of a chain (default 1000); ignored for the tree (depth 6) and the diamond (width 64).
//   RUNS: default 100.
#include "hostlayout/CallReplay.h"
#include "hostlayout/HostGraph.h"
#include "support/BenchGraph.h"
#include "support/GraphShape.h"
#include "support/WalkShapes.h"

#include <oskan/core/CoreLibrary.h>
#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/controllers/Controller.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<OskanBench::GraphShape> shapeNamed(const std::string& name, std::size_t size)
{
    if (name == "chain")
        return OskanBench::GraphShape::chain(size);
    if (name == "tree")
        return OskanBench::GraphShape::reductionTree(OskanBench::kTreeDepth);
    if (name == "diamond")
        return OskanBench::GraphShape::diamond(OskanBench::kDiamondWidth);
    return std::nullopt;
}

// Kept out of line, so that a profile can count exactly these calls.
__attribute__((noinline)) void walkOnce(Oskan::DataFlow::Controller& controller)
{
    controller.process();
    controller.flushGraph();
}

__attribute__((noinline)) void replayOnce(OskanBench::CallReplay& replay)
{
    replay.run();
    replay.flush();
}

template <class Graph>
void run(bool walk, const OskanBench::GraphShape& shape, std::size_t runs)
{
    Graph graph(shape);
    if (walk) {
        Oskan::DataFlow::Controller controller;
        graph.handTo(controller);
        for (std::size_t run = 0; run < runs; ++run)
            walkOnce(controller);
    } else {
        OskanBench::CallReplay replay(shape, graph.nodePointers());
        for (std::size_t run = 0; run < runs; ++run)
            replayOnce(replay);
    }
    std::printf("processed nodes: %zu (%zu runs of %zu nodes)\n", runs * graph.size(), runs, graph.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s walk|calls host|library chain|tree|diamond [SIZE [RUNS]]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const std::string family = argv[2];
    const std::size_t size = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1000;
    const std::size_t runs = argc > 5 ? std::strtoul(argv[5], nullptr, 10) : 100;
    const std::optional<OskanBench::GraphShape> shape = shapeNamed(argv[3], size);
    if (!shape || (mode != "walk" && mode != "calls") || (family != "host" && family != "library")) {
        std::fprintf(stderr, "unknown mode, family or shape\n");
        return 2;
    }
    Oskan::Core::Library::initialize();
    Oskan::DataFlow::Library::initialize();
    if (family == "host")
        run<OskanBench::HostGraph>(mode == "walk", *shape, runs);
    else
        run<OskanBench::BenchGraph>(mode == "walk", *shape, runs);
    Oskan::DataFlow::Library::terminate();
    Oskan::Core::Library::terminate();
    return 0;
}
