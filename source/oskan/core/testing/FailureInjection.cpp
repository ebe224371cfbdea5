/*
 * Counts tagged allocations down in one process-wide atomic and reports the one that takes it from
 * 1 to 0. A test arms the count with failAllocation, the tagged operator new asks failsNow before
 * each allocation, and the test then reads failed and failedSite. The failing site is published
 * through gFailed: its file and line are stored before the flag's release store and read after its
 * acquire load.
 */
#ifdef OSKAN_FAILURE_INJECTION

#include <oskan/core/testing/FailureInjection.h>

#include <oskan/core/AllocationSite.h>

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

bool endsWith(const char* text, const char* suffix)
{
    const std::size_t length = std::strlen(text);
    const std::size_t suffixLength = std::strlen(suffix);
    // The length test comes first so that the pointer arithmetic cannot reach before the start of
    // the text.
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

// The allocator names its own header; the marked library code behind it is the real site.
FailureInjection::Site siteOf(const char* file, int line)
{
    const AllocationSite* marked = AllocationSite::current();
    if (marked != nullptr && file != nullptr && endsWith(file, "OskanAllocator.h"))
        return FailureInjection::Site{marked->file(), marked->line()};
    return FailureInjection::Site{file, line};
}

} // namespace

void FailureInjection::failAllocation(std::size_t n) noexcept
{
    gCountdown.store(0, std::memory_order_relaxed);
    gFailedFile.store(nullptr, std::memory_order_relaxed);
    gFailedLine.store(0, std::memory_order_relaxed);
    gFailed.store(false, std::memory_order_relaxed);
    // Armed last, with release order: a thread whose exchange in failsNow takes this count finds
    // the old report already cleared.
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

bool FailureInjection::failsNow(const char* file, int line) noexcept
{
    std::size_t left = gCountdown.load(std::memory_order_relaxed);
    // A failed exchange reloads left, and the test for 0 keeps the unsigned count from wrapping.
    // With n = 2, the first call takes 2 to 1 and passes, the second takes 1 to 0 and fails.
    while (left != 0 && !gCountdown.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel))
    {}
    // After the loop left holds the count before this call's decrement, so 1 marks the requested
    // allocation and 0 means nothing was armed.
    if (left != 1)
        return false;
    const Site site = siteOf(file, line);
    gFailedFile.store(site.file, std::memory_order_relaxed);
    gFailedLine.store(site.line, std::memory_order_relaxed);
    gFailed.store(true, std::memory_order_release);
    return true;
}

} // namespace Core
} // namespace Oskan

#endif
