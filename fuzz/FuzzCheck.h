#pragma once

namespace OskanFuzz {

// Reports a broken invariant and aborts, which libFuzzer records as a crash with its input.
[[noreturn]] void fail(const char* what);

inline void require(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

} // namespace OskanFuzz
