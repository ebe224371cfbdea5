// Starts the core and the framework once for the whole benchmark run.
#include <oskan/core/CoreLibrary.h>
#include <oskan/data_flow/DataFlowLibrary.h>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    Oskan::Core::Library::initialize();
    Oskan::DataFlow::Library::initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Oskan::DataFlow::Library::terminate();
    Oskan::Core::Library::terminate();
    return 0;
}
