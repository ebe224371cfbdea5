#pragma once

#include <oneapi/tbb/task_arena.h>

namespace OskanBench {

// The 2-thread arena in which every oneTBB peer runs, matching the framework's shared
// scheduler, which never has more than 2 threads.
tbb::task_arena& peerArena();

} // namespace OskanBench
