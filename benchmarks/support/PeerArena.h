#pragma once

#include <oneapi/tbb/task_arena.h>

#include <cstddef>

namespace OskanBench {

// The thread count of the run: OSKAN_BENCH_THREADS, 2 when it is not set. The framework's
// scheduler is made with it (the cap raised where it is above 2), and the oneTBB peers run in an
// arena of as many threads.
std::size_t benchThreads();

// The arena of benchThreads() threads in which every oneTBB peer runs, matching the framework's
// shared scheduler.
tbb::task_arena& peerArena();

} // namespace OskanBench
