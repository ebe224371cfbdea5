/*
 * Counts the CPUs in the calling thread's affinity mask, falling back to the hardware's count,
 * then to 1 when that is unknown.
 */
#include "app/AvailableCpus.h"

#include <sched.h>

#include <thread>

namespace ImagePipeline {

std::size_t AvailableCpus::count()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) == 0 && CPU_COUNT(&mask) > 0)
        return std::size_t(CPU_COUNT(&mask));
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? hardware : 1;
}

} // namespace ImagePipeline
