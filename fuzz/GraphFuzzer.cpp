// libFuzzer entry points: every input is decoded into operations on a small pool of nodes and
// controllers (see FuzzGraph) with the framework started afresh, and must leave no block of the
// core allocation behind.
#include "ByteReader.h"
#include "FuzzCheck.h"
#include "FuzzGraph.h"

#include <oskan/core/Allocation.h>
#include <oskan/core/CoreLibrary.h>
#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/internal/ControllerImpl.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kMaxSteps = 256;

using Oskan::DataFlow::Controller;
using Oskan::DataFlow::internal::ControllerImpl;

std::size_t gThreadSetting = 0;

// An input may replace the scheduler, or leave none when making one ran out of memory; the next
// one starts with the usual one again.
void restoreScheduler()
{
    if (Controller::getNumberOfThreads() != gThreadSetting)
    {
        Controller::setNumberOfThreads(gThreadSetting);
        ControllerImpl::terminateScheduler();
    }
    ControllerImpl::initializeScheduler(gThreadSetting);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Oskan::Core::Library::initialize();
    // Schedulers of up to 8 threads on any machine; 2 between the inputs that change it.
    Controller::setMaximumThreads(8);
    Controller::setNumberOfThreads(2);
    gThreadSetting = Controller::getNumberOfThreads();
    // The shared scheduler stays for the whole process; made first, it is not counted as a leak.
    ControllerImpl::initializeScheduler(gThreadSetting);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t liveBefore = Oskan::Core::liveAllocations();
    Controller::setMinimumGrainSize(1);
    Oskan::DataFlow::Library::initialize();
    {
        OskanFuzz::FuzzGraph graph;
        OskanFuzz::ByteReader bytes(data, size);
        for (int i = 0; i < kMaxSteps && !bytes.done(); ++i)
            graph.step(bytes);
    }
    Oskan::DataFlow::Library::terminate();
    restoreScheduler();
    OskanFuzz::require(Oskan::Core::liveAllocations() == liveBefore, "blocks of the core allocation leaked");
    return 0;
}
