#pragma once

#include "ByteReader.h"
#include "FuzzState.h"

#include <cstddef>

namespace OskanFuzz {

// Decodes the fuzzer's bytes into operations on a FuzzState: nodes are created and destroyed,
// get connectors and behaviours, are linked (compatible or not, cycles included), unlinked,
// renamed, dumped, listed in controllers and given data; controllers are created, copied,
// assigned and destroyed under their nodes, run synchronously and in frames (held at a gate
// while the host acts, cancelled from a second thread, sharing nodes with another host thread),
// and are handed null pointers; node types are registered and looked up; any of these may run
// with one allocation made to fail. After every operation the links, the node identifiers and
// the controllers' states are checked.
class FuzzGraph
{
public:
    // Decodes and runs one operation.
    void step(ByteReader& bytes);

private:
    // Runs the operation of that number.
    void run(std::size_t operation, ByteReader& bytes);
    void runWithFailingAllocation(ByteReader& bytes);

    FuzzState state_;
};

} // namespace OskanFuzz
