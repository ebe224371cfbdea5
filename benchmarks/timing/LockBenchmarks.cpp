// The node lock, taken once per processed node: an uncontended lock and unlock of the lock type
// that nodes use, beside std::recursive_mutex and std::mutex.
#include "support/Reporting.h"

#include <oskan/data_flow/nodes/NodeMutex.h>

#include <mutex>

namespace OskanBench {
namespace {

template <class Lock>
void lockAndUnlock(benchmark::State& state)
{
    Lock lock;
    for (auto _ : state)
    {
        lock.lock();
        benchmark::ClobberMemory();
        lock.unlock();
    }
    reportUnits(state, 1);
}

BENCHMARK_TEMPLATE(lockAndUnlock, Oskan::DataFlow::NodeMutex)->Name("lock/node_mutex")->UseRealTime();
BENCHMARK_TEMPLATE(lockAndUnlock, std::recursive_mutex)->Name("lock/recursive_mutex")->UseRealTime();
BENCHMARK_TEMPLATE(lockAndUnlock, std::mutex)->Name("lock/mutex")->UseRealTime();

} // namespace
} // namespace OskanBench
