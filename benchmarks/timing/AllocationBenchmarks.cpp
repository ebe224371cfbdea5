// The core allocation on its own and in the operations that allocate the most: a tagged block
// made and released, a node with two inputs and an output made and destroyed (its name, registry
// entry and connector lists), and a copy of a set of eight parameters (a duplicate, its strings
// and its count record per parameter). They show what the allocation's bookkeeping costs.
#include "support/IntParameter.h"
#include "support/Reporting.h"
#include "support/SumNode.h"

#include <oskan/core/Allocation.h>
#include <oskan/core/OskanAllocator.h>
#include <oskan/core/OskanDeleter.h>
#include <oskan/data_flow/parameters/ParameterSet.h>

#include <string>

namespace OskanBench {
namespace {

using Oskan::DataFlow::ParameterSet;

void taggedBlock(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* block = ::operator new(64, Oskan::eGeneralMemory, __FILE__, __LINE__);
        benchmark::DoNotOptimize(block);
        ::operator delete(block, Oskan::eGeneralMemory, __FILE__, __LINE__);
    }
    reportUnits(state, 1);
}

void nodeLifetime(benchmark::State& state)
{
    for (auto _ : state)
    {
        SumNode node(2);
        benchmark::DoNotOptimize(&node);
    }
    reportUnits(state, 1);
}

void parameterSetCopy(benchmark::State& state)
{
    ParameterSet parameters;
    for (int i = 0; i < 8; ++i)
    {
        const std::string name = "a parameter with a long name " + std::to_string(i);
        parameters.insert(ParameterSet::Pointer(OSKAN_NEW IntParameter(name.c_str(), i),
                                                Oskan::OskanDeleter<Oskan::DataFlow::ParameterBase>(),
                                                Oskan::OskanAllocator<Oskan::DataFlow::ParameterBase>()));
    }
    for (auto _ : state)
    {
        ParameterSet copy(parameters);
        benchmark::DoNotOptimize(&copy);
    }
    reportUnits(state, parameters.size());
}

} // namespace
} // namespace OskanBench

BENCHMARK(OskanBench::taggedBlock)->Name("allocation/tagged_block")->UseRealTime();
BENCHMARK(OskanBench::nodeLifetime)->Name("allocation/node")->UseRealTime();
BENCHMARK(OskanBench::parameterSetCopy)->Name("allocation/parameter_set_copy")->UseRealTime();
