#pragma once

/// @file
/// OSKAN_ASSERT(condition, rule): a check of an internal invariant, compiled only into builds of
/// the libraries made with OSKAN_ASSERTIONS (the test and sanitizer presets). When the condition
/// is false it prints the rule, the condition and the place, and aborts. In every other build,
/// a host's included, it compiles to nothing and the condition is not evaluated.

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/Export.h>

namespace Oskan {
namespace Core {

/// Prints "Oskan assertion failed: " with `rule`, `condition`, `file` and `line` to standard
/// error and aborts.
[[noreturn]] OSKAN_CORE_EXPORT void assertionFailed(const char* file, int line, const char* condition,
                                                    const char* rule) noexcept;

} // namespace Core
} // namespace Oskan

#if defined(OSKAN_ASSERTIONS)
/// Aborts with `rule` when `condition` is false (see the file's description).
#define OSKAN_ASSERT(condition, rule)                                                                                  \
    ((condition) ? static_cast<void>(0) : ::Oskan::Core::assertionFailed(__FILE__, __LINE__, #condition, rule))
#else
/// Compiles to nothing: assertions are off in this build. The condition stays unevaluated (inside
/// sizeof), so that what it names still counts as used.
#define OSKAN_ASSERT(condition, rule) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
