// Replaces the global operator new and delete of the whole process (the libraries included) by
// versions that count calls and bytes, then use malloc and free.
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant initialization makes both counters usable by allocations that happen during the
// start-up of other static objects.
std::atomic<std::size_t> gCalls{0};
std::atomic<std::size_t> gBytes{0};

void* countedAllocation(std::size_t size, std::size_t alignment)
{
    // Relaxed order is enough because the counters are plain totals that guard no other data. A
    // request is counted before it is tried, so a failed one counts too.
    gCalls.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(size, std::memory_order_relaxed);
    // malloc(0) may return null, which throwingAllocation would take for a failure. gBytes still
    // grows by 0.
    const std::size_t request = size == 0 ? 1 : size;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(request);
    // aligned_alloc expects a size that is a multiple of the alignment: 100 bytes at alignment 64
    // become (100 + 63) / 64 * 64 = 128, while gBytes grows by 100.
    return std::aligned_alloc(alignment, (request + alignment - 1) / alignment * alignment);
}

void* throwingAllocation(std::size_t size, std::size_t alignment)
{
    void* block = countedAllocation(size, alignment);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

} // namespace

namespace OskanBench {

// The two loads are separate, so an allocation on another thread between them can show in one
// total only.
AllocationCount globalAllocations()
{
    return {gCalls.load(std::memory_order_relaxed), gBytes.load(std::memory_order_relaxed)};
}

} // namespace OskanBench

void* operator new(std::size_t size)
{
    return throwingAllocation(size, alignof(std::max_align_t));
}

void* operator new[](std::size_t size)
{
    return throwingAllocation(size, alignof(std::max_align_t));
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return throwingAllocation(size, std::size_t(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return throwingAllocation(size, std::size_t(alignment));
}

// The nothrow forms hand a null result back to the caller instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocation(size, alignof(std::max_align_t));
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocation(size, alignof(std::max_align_t));
}

// Releases are not counted, so the totals only grow.
void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

// free also accepts blocks from aligned_alloc, so the alignment is not needed here.
void operator delete(void* block, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}
