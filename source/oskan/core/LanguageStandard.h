#pragma once

/// @file
/// Stops a compile below C++17 at its first line of the library, with one message that says so.
/// Every public header includes it before anything else; the CMake targets already ask for C++17
/// (cxx_std_17), so only a compile without them (pkg-config, a hand-written command) can get here.

#if __cplusplus < 201703L
#error                                                                                                                 \
    "Oskan DataFlow needs C++17 or later: compile with -std=c++17 (the CMake targets Oskan::Core and Oskan::DataFlow ask for it)"
// A missing include is fatal, so the compile ends here instead of listing the errors of every
// header that follows.
#include "oskan/core/the compile stops here: C++17 is needed"
#endif
