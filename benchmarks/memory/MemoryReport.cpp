// Heap cost of the framework's objects, and the allocations of warmed-up runs. Three views that
// should agree: the core layer's live-block count (tagged allocations), this program's counting
// global operator new (everything else allocated with new), and malloc's bytes in use (both,
// with malloc's own overhead). Prints Markdown tables; exits with 1 when a warmed-up
// process + flushGraph allocated anything.
#include "AllocationCounter.h"

#include "support/BenchGraph.h"
#include "support/BlurNode.h"
#include "support/CountingNode.h"
#include "support/GraphShape.h"
#include "support/Image.h"
#include "support/ValueInput.h"
#include "support/ValueOutput.h"

#include <oskan/core/Allocation.h>
#include <oskan/core/CoreLibrary.h>
#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/controllers/Controller.h>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OskanBench {
namespace {

using Oskan::DataFlow::Controller;
using Oskan::DataFlow::Node;

constexpr std::size_t kObjects = 1000;
constexpr std::size_t kRuns = 100;

struct HeapUse
{
    long coreBlocks;
    long globalCalls;
    long globalBytes;
    long heapBytes;
};

HeapUse heapUseNow()
{
    const AllocationCount global = globalAllocations();
    return {long(Oskan::Core::liveAllocations()), long(global.calls), long(global.bytes), long(mallinfo2().uordblks)};
}

// What `action` allocated, divided by `count`. Blocks it releases again still count as calls
// of operator new, but not as live core blocks or heap bytes.
std::string perItem(const std::function<void()>& action, std::size_t count)
{
    const HeapUse before = heapUseNow();
    action();
    const HeapUse after = heapUseNow();
    char row[160];
    std::snprintf(row, sizeof row, "%.2f | %.2f | %.1f | %.1f", double(after.coreBlocks - before.coreBlocks) / count,
                  double(after.globalCalls - before.globalCalls) / count,
                  double(after.globalBytes - before.globalBytes) / count,
                  double(after.heapBytes - before.heapBytes) / count);
    return row;
}

void printRow(const std::string& label, const std::string& cells)
{
    std::printf("| %s | %s |\n", label.c_str(), cells.c_str());
}

void printObjectSizes()
{
    std::printf("\n### Object sizes, bytes (sizeof)\n\n| Node | InputConnector | OutputConnector | Controller |\n"
                "|---|---|---|---|\n| %zu | %zu | %zu | %zu |\n",
                sizeof(Node), sizeof(Oskan::DataFlow::InputConnector), sizeof(Oskan::DataFlow::OutputConnector),
                sizeof(Controller));
}

// Creates kObjects objects with `make` into a vector reserved beforehand and reports the cost
// of one.
template <class Object, class Make>
void printCreationCost(const std::string& label, Make make)
{
    std::vector<std::unique_ptr<Object>> objects;
    objects.reserve(kObjects);
    printRow(label, perItem(
                        [&] {
                            for (std::size_t i = 0; i < kObjects; ++i)
                                objects.push_back(make());
                        },
                        kObjects));
}

void printLinkCost()
{
    std::vector<std::unique_ptr<SumNode>> producers;
    std::vector<std::unique_ptr<SumNode>> consumers;
    for (std::size_t i = 0; i < kObjects; ++i)
    {
        producers.push_back(std::make_unique<SumNode>(0));
        consumers.push_back(std::make_unique<SumNode>(1));
    }
    printRow("link (Connect)", perItem(
                                   [&] {
                                       for (std::size_t i = 0; i < kObjects; ++i)
                                           Oskan::DataFlow::Connect(consumers[i]->inputAt(0), producers[i]->result());
                                   },
                                   kObjects));
}

void printAddNodeCost()
{
    std::vector<std::unique_ptr<CountingNode>> nodes;
    for (std::size_t i = 0; i < kObjects; ++i)
        nodes.push_back(std::make_unique<CountingNode>());
    Controller controller;
    printRow("node handed to a controller (addNode)", perItem(
                                                          [&] {
                                                              for (const std::unique_ptr<CountingNode>& node : nodes)
                                                                  controller.addNode(node.get());
                                                          },
                                                          kObjects));
}

void printCreationCosts()
{
    std::printf("\n### Heap cost per object, averaged over %zu\n\n"
                "| object | core blocks | operator new calls | operator new bytes | malloc bytes in use |\n"
                "|---|---|---|---|---|\n",
                kObjects);
    printCreationCost<CountingNode>("node without connectors", [] { return std::make_unique<CountingNode>(); });
    printCreationCost<ValueOutput>("output connector", [] { return std::make_unique<ValueOutput>(nullptr); });
    printCreationCost<ValueInput>("input connector", [] { return std::make_unique<ValueInput>(nullptr); });
    printCreationCost<SumNode>("node with one input and one output, connectors included",
                               [] { return std::make_unique<SumNode>(1); });
    printLinkCost();
    printCreationCost<Controller>("controller", [] { return std::make_unique<Controller>(); });
    printAddNodeCost();
}

// The live core blocks seen by a processing callback, relative to the count before the runs.
long gLiveBlocksBefore = 0;
long gLargestRise = 0;

bool sampleLiveBlocks(Node*)
{
    const long rise = long(Oskan::Core::liveAllocations()) - gLiveBlocksBefore;
    if (rise > gLargestRise)
        gLargestRise = rise;
    return true;
}

// Runs `run` a few times to warm up, then kRuns times measured; returns whether nothing at all
// was allocated. With `controller`, a processing callback also samples the live core blocks
// in the middle of every walk.
bool printSteadyState(const std::string& label, const std::function<void()>& run, Controller* controller)
{
    for (int warmUp = 0; warmUp < 3; ++warmUp)
        run();
    // Registering the callback allocates a block of the callback set, so count from after it.
    if (controller != nullptr)
        controller->registerProcessingCallback(sampleLiveBlocks);
    gLiveBlocksBefore = long(Oskan::Core::liveAllocations());
    gLargestRise = 0;
    const HeapUse before = heapUseNow();
    for (std::size_t i = 0; i < kRuns; ++i)
        run();
    const HeapUse after = heapUseNow();
    if (controller != nullptr)
        controller->removeProcessingCallback(sampleLiveBlocks);
    const long calls = after.globalCalls - before.globalCalls;
    const long blocks = after.coreBlocks - before.coreBlocks;
    const long bytes = after.heapBytes - before.heapBytes;
    const std::string largestRise = controller != nullptr ? std::to_string(gLargestRise) : "-";
    std::printf("| %s | %.2f | %.2f | %s | %.1f |\n", label.c_str(), double(calls) / kRuns, double(blocks) / kRuns,
                largestRise.c_str(), double(bytes) / kRuns);
    return calls == 0 && blocks == 0 && gLargestRise == 0 && bytes == 0;
}

bool printGraphSteadyState(const std::string& label, const GraphShape& shape)
{
    BenchGraph graph(shape);
    Controller controller;
    graph.handTo(controller);
    return printSteadyState(
        label,
        [&] {
            controller.process();
            controller.flushGraph();
        },
        &controller);
}

void printSlicesSteadyState()
{
    Image source(2048, 2048);
    Image target(2048, 2048);
    BlurNode node(source, target);
    Controller controller;
    controller.addNode(&node);
    printSteadyState(
        "processSlices, 2048 rows, grain 1 (information)", [&] { controller.processSlices(&node); }, nullptr);
}

void printAsyncSteadyState()
{
    CountingNode node;
    Controller controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);
    printSteadyState(
        "processAsync + wait, one node (information)",
        [&] {
            controller.processAsync();
            controller.wait(10.0, 0.0);
        },
        &controller);
}

bool printSteadyStates()
{
    std::printf("\n### Allocations per warmed-up run, averaged over %zu runs\n\n"
                "| run | operator new calls | core blocks kept | largest rise of core blocks inside the walk | "
                "malloc bytes kept |\n|---|---|---|---|---|\n",
                kRuns);
    const bool chainClean = printGraphSteadyState("process + flushGraph, chain of 1,000", GraphShape::chain(1000));
    const bool treeClean =
        printGraphSteadyState("process + flushGraph, reduction tree of depth 6", GraphShape::reductionTree(6));
    printSlicesSteadyState();
    printAsyncSteadyState();
    return chainClean && treeClean;
}

} // namespace
} // namespace OskanBench

int main()
{
    Oskan::Core::Library::initialize();
    Oskan::DataFlow::Library::initialize();
    OskanBench::printObjectSizes();
    OskanBench::printCreationCosts();
    const bool clean = OskanBench::printSteadyStates();
    std::printf("\nA warmed-up process + flushGraph %s.\n", clean ? "allocates nothing" : "ALLOCATES: see above");
    Oskan::DataFlow::Library::terminate();
    Oskan::Core::Library::terminate();
    return clean ? 0 : 1;
}
