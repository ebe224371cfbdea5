// Runs Controller::process then flushGraph RUNS times on one benchmark graph and prints how many
// nodes were processed, so that an instruction count of those two calls (callgrind's inclusive
// cost, see tools/walk-instructions.sh) can be divided by the processed nodes.
//
// Usage: oskan_walk_profile host|library chain|tree|diamond [SIZE [RUNS]]
//   SIZE: nodes of a chain (default 1000); ignored for the tree (depth 6) and the diamond (width 64).
#include "hostlayout/HostGraph.h"
#include "support/BenchGraph.h"
#include "support/GraphShape.h"
#include "support/WalkShapes.h"

#include <oskan/core/CoreLibrary.h>
#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/controllers/Controller.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

template <class Graph>
void runWalks(Graph& graph, std::size_t runs)
{
    Oskan::DataFlow::Controller controller;
    graph.handTo(controller);
    for (std::size_t run = 0; run < runs; ++run) {
        controller.process();
        controller.flushGraph();
    }
    std::printf("processed nodes: %zu (%zu runs of %zu nodes)\n", runs * graph.size(), runs, graph.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s host|library chain|tree|diamond [SIZE [RUNS]]\n", argv[0]);
        return 2;
    }
    const std::string family = argv[1];
    const std::size_t size = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;
    const std::size_t runs = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 100;
    const std::optional<OskanBench::GraphShape> shape = shapeNamed(argv[2], size);
    if (!shape || (family != "host" && family != "library") || (family == "library" && std::strcmp(argv[2], "diamond") == 0)) {
        std::fprintf(stderr, "unknown family or shape\n");
        return 2;
    }
    Oskan::Core::Library::initialize();
    Oskan::DataFlow::Library::initialize();
    {
        if (family == "host") {
            OskanBench::HostGraph graph(*shape);
            runWalks(graph, runs);
        } else {
            OskanBench::BenchGraph graph(*shape);
            runWalks(graph, runs);
        }
    }
    Oskan::DataFlow::Library::terminate();
    Oskan::Core::Library::terminate();
    return 0;
}
