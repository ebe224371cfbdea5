#pragma once

#include <cstddef>

namespace OskanTest {

// Number of blocks obtained through the core layer's tagged operator new since the program
// started, released or not, over all threads. Where liveAllocations() shows what is still held,
// this shows how often memory was asked for: a list that grows by one place per append asks once
// per append.
std::size_t taggedAllocationsSoFar();

} // namespace OskanTest
