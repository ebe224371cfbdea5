#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/Export.h>

// OSKAN_ALLOCATING(expression) marks library code that grows a container, a string or a shared
// pointer's count record through OskanAllocator, whose own requests name only the allocator's
// header. In builds with failure injection (the CMake option OSKAN_FAILURE_INJECTION, which the
// test builds turn on) an AllocationSite is in force while the expression is evaluated, so that a
// failed allocation is reported at the marked file and line; everywhere else the macro is the
// plain expression and costs nothing. Keep each use on one line: the line of the macro is the
// site, and compilers disagree on the line of a call that spans several. Only the libraries' own
// source files use it: the installed headers carry no test build's marks, and the stack of a
// failed allocation (FailureInjection::failedStack) names the header code behind it.
#ifdef OSKAN_FAILURE_INJECTION
#define OSKAN_ALLOCATING(...) (::Oskan::Core::AllocationSite(__FILE__, __LINE__), __VA_ARGS__)
#else
#define OSKAN_ALLOCATING(...) (__VA_ARGS__)
#endif

#ifdef OSKAN_FAILURE_INJECTION

namespace Oskan {
namespace Core {

// The library code on whose behalf the calling thread allocates, for the duration of the object;
// the innermost one is in force. Made only by OSKAN_ALLOCATING.
class OSKAN_CORE_EXPORT AllocationSite
{
public:
    AllocationSite(const char* file, int line) noexcept;
    ~AllocationSite();
    AllocationSite(const AllocationSite&) = delete;
    AllocationSite& operator=(const AllocationSite&) = delete;

    // The innermost site in force on the calling thread, or null.
    static const AllocationSite* current() noexcept;

    const char* file() const noexcept;
    int line() const noexcept;

private:
    const char* file_;
    int line_;
    const AllocationSite* outer_;
};

} // namespace Core
} // namespace Oskan

#endif
