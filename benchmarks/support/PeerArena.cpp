/*
 * Sizes one shared TBB arena from an environment variable.
 */
#include "PeerArena.h"

#include <cstdlib>

namespace OskanBench {

std::size_t benchThreads()
{
    const char* text = std::getenv("OSKAN_BENCH_THREADS");
    const long threads = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    // Unset, "abc", "0" and "-3" all give 2.
    return threads > 0 ? std::size_t(threads) : 2;
}

tbb::task_arena& peerArena()
{
    // Sized once, on the first call; later changes to the variable don't resize it.
    static tbb::task_arena arena{static_cast<int>(benchThreads())};
    return arena;
}

} // namespace OskanBench
