#include "FuzzGraph.h"

#include "FuzzCheck.h"
#include "FuzzTrace.h"
#include "GraphOperations.h"
#include "HostOperations.h"
#include "RunOperations.h"

#include <oskan/core/testing/FailureInjection.h>

#include <cstddef>
#include <iterator>
#include <new>

namespace OskanFuzz {

namespace {

struct Operation
{
    void (*run)(FuzzState&, ByteReader&);
    const char* name;
};

// The order is the seeds' encoding (write-seeds.py): new operations go at the end. The index one
// past the last runs an operation with an allocation made to fail.
const Operation kOperations[] = {
    {&GraphOperations::create, "create"},
    {&GraphOperations::destroy, "destroy"},
    {&GraphOperations::addConnector, "connector"},
    {&GraphOperations::link, "link"},
    {&GraphOperations::link, "link"},
    {&GraphOperations::unlink, "unlink"},
    {&GraphOperations::rename, "rename"},
    {&GraphOperations::dump, "dump"},
    {&RunOperations::process, "process"},
    {&RunOperations::processAsync, "processAsync"},
    {&RunOperations::flush, "flushGraph"},
    {&RunOperations::enlist, "enlist"},
    {&GraphOperations::setData, "data"},
    {&GraphOperations::setBehaviour, "behaviour"},
    {&RunOperations::changeSettings, "settings"},
    {&HostOperations::select, "select"},
    {&HostOperations::controllerLife, "controllerLife"},
    {&HostOperations::setCompletion, "completion"},
    {&HostOperations::passNull, "null"},
    {&HostOperations::useLibrarian, "librarian"},
    {&GraphOperations::copyInput, "copyInput"},
    {&GraphOperations::dropCopy, "dropCopy"},
    {&GraphOperations::setHostBehaviour, "hostBehaviour"},
    {&RunOperations::cancelIdle, "cancelIdle"},
    {&RunOperations::heldFrame, "heldFrame"},
    {&RunOperations::cancelFromThread, "cancelFromThread"},
    {&RunOperations::sharedWalk, "sharedWalk"},
    {&RunOperations::changeScheduler, "scheduler"},
};

constexpr std::size_t kFailingAllocation = std::size(kOperations);

} // namespace

void FuzzGraph::step(ByteReader& bytes)
{
    const std::size_t index = bytes.below(kFailingAllocation + 1);
    if (index == kFailingAllocation)
        runWithFailingAllocation(bytes);
    else
        run(index, bytes);
    state_.checkInvariants();
}

void FuzzGraph::run(std::size_t operation, ByteReader& bytes)
{
    trace("%s\n", kOperations[operation].name);
    kOperations[operation].run(state_, bytes);
}

// The n-th tagged allocation from now fails while the next operation runs. A std::bad_alloc
// that ends it is what the caller gets; the checks after it are the usual ones.
void FuzzGraph::runWithFailingAllocation(ByteReader& bytes)
{
    const std::size_t n = 1 + bytes.byte();
    const std::size_t operation = bytes.below(kFailingAllocation);
    trace("allocation %zu fails in:\n", n);
    Oskan::Core::FailureInjection::failAllocation(n);
    try
    {
        run(operation, bytes);
    }
    catch (const std::bad_alloc&)
    {
        state_.endFailingAllocation();
        require(state_.allocationFailed(), "std::bad_alloc although no allocation was made to fail");
        trace("  ended by std::bad_alloc\n");
        state_.recoverFromFailure();
    }
    state_.endFailingAllocation();
}

} // namespace OskanFuzz
