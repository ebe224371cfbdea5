#ifdef OSKAN_FAILURE_INJECTION

#include <oskan/core/testing/FailureInjection.h>

#include <oskan/core/AllocationSite.h>

#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Oskan {
namespace Core {

namespace {

// Allocations left until the one that fails, counting it; 0 when none is requested.
std::atomic<std::size_t> gCountdown{0};
std::atomic<bool> gFailed{false};
std::atomic<const char*> gFailedFile{nullptr};
std::atomic<int> gFailedLine{0};
// The stack of the failed allocation, when only the stack names its site; written before gFailed.
constexpr int kStackCapacity = 64;
void* gFailedStack[kStackCapacity];
std::atomic<int> gFailedStackDepth{0};

bool endsWith(const char* text, const char* suffix)
{
    const std::size_t length = std::strlen(text);
    const std::size_t suffixLength = std::strlen(suffix);
    // The length test comes first so that the pointer arithmetic cannot reach before the start of
    // the text.
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

bool isAllocatorHeader(const char* file)
{
    return file != nullptr && endsWith(file, "OskanAllocator.h");
}

// The allocator names its own header; the marked library code behind it is the real site.
FailureInjection::Site siteOf(const char* file, int line)
{
    const AllocationSite* marked = AllocationSite::current();
    if (marked != nullptr && isAllocatorHeader(file))
        return FailureInjection::Site{marked->file(), marked->line()};
    return FailureInjection::Site{file, line};
}

// Without a mark in force only the stack tells whose container or string grew.
void recordStack(const FailureInjection::Site& site)
{
    const bool named = !isAllocatorHeader(site.file);
    gFailedStackDepth.store(named ? 0 : backtrace(gFailedStack, kStackCapacity), std::memory_order_relaxed);
}

} // namespace

void FailureInjection::failAllocation(std::size_t n) noexcept
{
    gCountdown.store(0, std::memory_order_relaxed);
    gFailedFile.store(nullptr, std::memory_order_relaxed);
    gFailedLine.store(0, std::memory_order_relaxed);
    gFailedStackDepth.store(0, std::memory_order_relaxed);
    gFailed.store(false, std::memory_order_relaxed);
    gCountdown.store(n, std::memory_order_release);
}

void FailureInjection::disarm() noexcept
{
    gCountdown.store(0, std::memory_order_release);
}

bool FailureInjection::failed() noexcept
{
    return gFailed.load(std::memory_order_acquire);
}

FailureInjection::Site FailureInjection::failedSite() noexcept
{
    if (!failed())
        return Site{nullptr, 0};
    return Site{gFailedFile.load(std::memory_order_relaxed), gFailedLine.load(std::memory_order_relaxed)};
}

std::size_t FailureInjection::failedStack(void** frames, std::size_t capacity) noexcept
{
    if (!failed())
        return 0;
    const std::size_t depth =
        std::min(capacity, static_cast<std::size_t>(gFailedStackDepth.load(std::memory_order_relaxed)));
    std::copy(gFailedStack, gFailedStack + depth, frames);
    return depth;
}

bool FailureInjection::failsNow(const char* file, int line) noexcept
{
    std::size_t left = gCountdown.load(std::memory_order_relaxed);
    while (left != 0 && !gCountdown.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel))
    {}
    if (left != 1)
        return false;
    const Site site = siteOf(file, line);
    gFailedFile.store(site.file, std::memory_order_relaxed);
    gFailedLine.store(site.line, std::memory_order_relaxed);
    recordStack(site);
    gFailed.store(true, std::memory_order_release);
    return true;
}

} // namespace Core
} // namespace Oskan

#endif
