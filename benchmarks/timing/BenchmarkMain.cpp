// Starts the core and the framework once for the whole benchmark run, with the scheduler's thread
// count of OSKAN_BENCH_THREADS (2 unless set).
#include "support/PeerArena.h"

#include <oskan/core/CoreLibrary.h>
#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/controllers/Controller.h>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    Oskan::Core::Library::initialize();
    Oskan::DataFlow::Library::initialize();
    const std::size_t threads = OskanBench::benchThreads();
    if (threads > Oskan::DataFlow::Controller::getMaximumThreads())
        Oskan::DataFlow::Controller::setMaximumThreads(threads);
    Oskan::DataFlow::Controller::setNumberOfThreads(threads);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Oskan::DataFlow::Library::terminate();
    Oskan::Core::Library::terminate();
    return 0;
}
