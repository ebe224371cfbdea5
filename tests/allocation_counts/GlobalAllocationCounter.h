#pragma once

#include <cstddef>

namespace OskanTest {

// Counts the requests to the global operator new (every form) on every thread while it lives.
// This program replaces the global operator new with its own, which counts and takes the memory
// from malloc, as the core layer's tagged allocation does, so that the count shows exactly what
// did not go through the core layer. One counter at a time.
class GlobalAllocationCounter
{
public:
    GlobalAllocationCounter() noexcept;
    ~GlobalAllocationCounter();
    GlobalAllocationCounter(const GlobalAllocationCounter&) = delete;
    GlobalAllocationCounter& operator=(const GlobalAllocationCounter&) = delete;

    // The requests since construction.
    std::size_t requests() const noexcept;
};

} // namespace OskanTest
