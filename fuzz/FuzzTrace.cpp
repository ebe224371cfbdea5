/*
 * Writes printf-style text to standard error if the environment variable exists, whatever its
 * value; the first call's lookup is kept.
 */
#include "FuzzTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace OskanFuzz {

bool tracing()
{
    static const bool trace = std::getenv("OSKAN_FUZZ_TRACE") != nullptr;
    return trace;
}

void trace(const char* format, ...)
{
    if (!tracing())
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

} // namespace OskanFuzz
