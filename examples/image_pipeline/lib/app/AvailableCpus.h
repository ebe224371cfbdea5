#pragma once

#include <cstddef>

namespace ImagePipeline {

// The CPUs this process may run on: those of its affinity mask (taskset, a container's CPU set),
// which can be fewer than the machine has.
class AvailableCpus
{
public:
    // At least 1.
    static std::size_t count();
};

} // namespace ImagePipeline
