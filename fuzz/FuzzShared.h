#pragma once

#include "FuzzGate.h"

#include <atomic>
#include <string>

namespace OskanFuzz {

// What the fuzzer's nodes and controllers share for one input.
struct FuzzShared
{
    FuzzGate gate;
    // True while at most one walk can be under way: the checks that only hold for a lone walk
    // are made then.
    std::atomic<bool> lone{true};
    // The text of the InternalException with which a wait inside its own frame was refused.
    std::string refusedWaitText;
};

} // namespace OskanFuzz
