#pragma once

// Failure injection for tests of the library's out-of-memory paths. It exists only in builds made
// with the CMake option OSKAN_FAILURE_INJECTION (the test presets turn it on, Release and the
// installed package do not), so it is no part of a host's interface.
//
// Use: FailureInjection::failAllocation(n) makes the n-th tagged allocation from now throw
// std::bad_alloc; run the operation; failed() then says whether that allocation was reached, and
// failedSite() names the library code that asked for it. disarm() withdraws a request that was
// not reached, so that later work is unaffected.
#ifndef OSKAN_FAILURE_INJECTION
#error "FailureInjection.h needs a build with the CMake option OSKAN_FAILURE_INJECTION"
#endif

#include <oskan/core/Export.h>
#include <oskan/core/MemoryType.h>

#include <cstddef>

OSKAN_CORE_EXPORT void* operator new(std::size_t size, Oskan::MemoryType type, const char* file, int line);

namespace Oskan {
namespace Core {

/// Failure injection for tests of the library's out-of-memory paths, in builds made with the
/// CMake option OSKAN_FAILURE_INJECTION only (no part of a host's interface): failAllocation(n)
/// makes the n-th tagged allocation from now throw std::bad_alloc.
class OSKAN_CORE_EXPORT FailureInjection
{
public:
    /// A place in the source: the file as the compiler named it (__FILE__) and the line.
    struct Site
    {
        /// The source file, or null.
        const char* file;
        /// The line, or 0.
        int line;
    };

    FailureInjection() = delete;

    /// Makes the n-th tagged allocation from now (n = 1: the next one) throw std::bad_alloc,
    /// whichever thread asks for it; the allocations before and after it succeed. Clears the
    /// report of an earlier failure and replaces an earlier request; n = 0 only clears.
    static void failAllocation(std::size_t n) noexcept;
    /// Withdraws a request that has not been reached; the report of a failure stays.
    static void disarm() noexcept;
    /// True once the allocation requested by the last failAllocation has failed.
    static bool failed() noexcept;
    /// Where the failed allocation was asked for: the file and line given to the tagged operator
    /// new (OSKAN_NEW's caller), or, for an allocation of OskanAllocator, the library code marked
    /// with OSKAN_ALLOCATING that grew the container or string (the allocator's header when no
    /// mark was in force: the templates of the installed headers, which carry no marks, host
    /// code, or library code that lacks its mark). {nullptr, 0} while failed() is false.
    static Site failedSite() noexcept;
    /// The calling stack of the failed allocation when failedSite() is the allocator's header:
    /// up to `capacity` return addresses, innermost first, copied to `frames`; returns how many.
    /// The code that grew the container or string is on it, for a symbolizer to name. 0 when
    /// failed() is false or the site is named otherwise.
    static std::size_t failedStack(void** frames, std::size_t capacity) noexcept;

private:
    friend void* ::operator new(std::size_t size, Oskan::MemoryType type, const char* file, int line);

    // Asked by the tagged operator new before every allocation: true when this one must fail.
    static bool failsNow(const char* file, int line) noexcept;
};

} // namespace Core
} // namespace Oskan
