#pragma once

#include <cstddef>

namespace OskanBench {

// Counts of the program's replaced global operator new: calls and requested bytes since the
// start of the process, over all threads.
struct AllocationCount
{
    std::size_t calls = 0;
    std::size_t bytes = 0;
};

AllocationCount globalAllocations();

} // namespace OskanBench
