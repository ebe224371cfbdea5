/*
 * Creates the arena on the first call and shares it afterwards.
 */
#include "PeerArena.h"

namespace OskanBench {

tbb::task_arena& peerArena()
{
    static tbb::task_arena arena(2);
    return arena;
}

} // namespace OskanBench
