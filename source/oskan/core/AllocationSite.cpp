/*
 * Keeps a per-thread chain of allocation sites, linked through the objects themselves:
 * construction makes a site the innermost, destruction restores the one before it.
 */
#include <oskan/core/AllocationSite.h>

#ifdef OSKAN_FAILURE_INJECTION

namespace Oskan {
namespace Core {

namespace {

thread_local const AllocationSite* tInnermost = nullptr;

} // namespace

AllocationSite::AllocationSite(const char* file, int line) noexcept : file_(file), line_(line), outer_(tInnermost)
{
    tInnermost = this;
}

AllocationSite::~AllocationSite()
{
    // Correct only because sites on a thread end in reverse order of construction.
    tInnermost = outer_;
}

const AllocationSite* AllocationSite::current() noexcept
{
    return tInnermost;
}

const char* AllocationSite::file() const noexcept
{
    return file_;
}

int AllocationSite::line() const noexcept
{
    return line_;
}

} // namespace Core
} // namespace Oskan

#endif
