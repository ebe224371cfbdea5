/*
 * Prints the broken invariant to stderr, then aborts the process.
 */
#include "FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace OskanFuzz {

void fail(const char* what)
{
    std::fprintf(stderr, "Broken invariant: %s\n", what);
    std::abort();
}

} // namespace OskanFuzz
