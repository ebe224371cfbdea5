#pragma once

#include <atomic>

namespace OskanFuzz {

// The completion callbacks the fuzzer registers, with the count of their calls. The record
// outlives every controller, so a copied controller may keep pointing at it.
class CompletionRecord
{
public:
    static const char* const kFailureText;

    static bool count(void* record);
    // Counts, then throws a ParameterException with kFailureText.
    static bool fail(void* record);

    int calls() const { return calls_.load(); }

private:
    std::atomic<int> calls_{0};
};

} // namespace OskanFuzz
