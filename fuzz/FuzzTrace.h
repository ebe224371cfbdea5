#pragma once

namespace OskanFuzz {

// OSKAN_FUZZ_TRACE=1 names every operation and every failure of a walk, for reading an input.
bool tracing();
// Writes to the standard error stream when tracing, printf-style.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace OskanFuzz
