/*
 * Reports a broken invariant on standard error and ends the process.
 */
#include <oskan/core/Assert.h>

#include <cstdio>
#include <cstdlib>

namespace Oskan {
namespace Core {

void assertionFailed(const char* file, int line, const char* condition, const char* rule) noexcept
{
    std::fprintf(stderr, "Oskan assertion failed: %s (%s) at %s:%d\n", rule, condition, file, line);
    // abort() need not flush streams, so the message goes out first.
    std::fflush(stderr);
    std::abort();
}

} // namespace Core
} // namespace Oskan
