#include "FuzzGraph.h"

#include "FuzzTrace.h"
#include "GraphOperations.h"
#include "HostOperations.h"
#include "RunOperations.h"

#include <iterator>

namespace OskanFuzz {

void FuzzGraph::step(ByteReader& bytes)
{
    struct Operation
    {
        void (*run)(FuzzState&, ByteReader&);
        const char* name;
    };
    // The order is the seeds' encoding (write-seeds.py): new operations go at the end.
    static const Operation operations[] = {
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
    const Operation& operation = operations[bytes.below(std::size(operations))];
    trace("%s\n", operation.name);
    operation.run(state_, bytes);
    state_.checkInvariants();
}

} // namespace OskanFuzz
