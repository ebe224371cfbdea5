#pragma once

// Which sanitizer the tests were built with, for tests that a sanitizer would stop first.

namespace OskanTest {

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Why the core layer's release guard is not tested under ThreadSanitizer: the guard reads the
// header in front of the released pointer, and ThreadSanitizer reports that read of a released
// block (or of its freed neighbour, in front of a foreign block) as a use after free and stops
// the process before the guard's own message.
constexpr const char* kReleaseGuardUnderThreadSanitizer =
    "ThreadSanitizer reports the guard's read of the header as a use after free before the guard speaks";

} // namespace OskanTest
