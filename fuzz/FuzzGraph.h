#pragma once

#include "ByteReader.h"
#include "FuzzState.h"

namespace OskanFuzz {

// Decodes the fuzzer's bytes into operations on a FuzzState: nodes are created and destroyed,
// get connectors and behaviours, are linked (compatible or not, cycles included), unlinked,
// renamed, dumped, listed in controllers and given data; controllers are created, copied,
// assigned and destroyed under their nodes, run synchronously and in frames (held at a gate
// while the host acts, cancelled from a second thread, sharing nodes with another host thread),
// and are handed null pointers; node types are registered and looked up. After every operation
// the links, the node identifiers and the controllers' states are checked.
class FuzzGraph
{
public:
    // Decodes and runs one operation.
    void step(ByteReader& bytes);

private:
    FuzzState state_;
};

} // namespace OskanFuzz
