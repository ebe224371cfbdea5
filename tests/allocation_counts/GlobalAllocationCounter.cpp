// This program's replacement of the global operator new and delete: every form counts its
// requests while a GlobalAllocationCounter lives, and takes the memory from malloc. A request
// made by oneTBB's own code (its caller lies in oneTBB's library) is oneTBB's memory and is not
// counted.
#include "allocation_counts/GlobalAllocationCounter.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
// Keeps its value after counting stops; the next counter's constructor resets it.
std::atomic<std::size_t> gRequests{0};

// True when the code at `address` belongs to oneTBB's shared library.
bool inOneTbb(const void* address) noexcept
{
    // dladdr returns 0 when no loaded object contains the address; such a caller counts as not
    // oneTBB, so its request is counted. The match is a substring of the library's path.
    Dl_info info;
    return dladdr(address, &info) != 0 && info.dli_fname != nullptr && std::strstr(info.dli_fname, "libtbb") != nullptr;
}

// `caller`: the return address of the operator new that asks.
void* allocate(std::size_t size, std::size_t alignment, const void* caller) noexcept
{
    // The flag is tested first, so the dladdr lookup is only paid while a counter lives. Counting
    // comes before the allocation, so a request that then fails is counted too.
    if (gCounting.load(std::memory_order_relaxed) && !inOneTbb(caller))
        gRequests.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which allocateOrThrow would take for exhausted memory, so an
    // empty request asks for one byte.
    const std::size_t bytes = size == 0 ? 1 : size;
    // malloc already aligns for max_align_t; only stricter alignments need aligned_alloc. There
    // the size is rounded up: 100 bytes at alignment 64 give (100 + 63) / 64 * 64 = 128.
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(bytes);
    // aligned_alloc wants a multiple of the alignment.
    return std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment, const void* caller)
{
    void* memory = allocate(size, alignment, caller);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

} // namespace

void* operator new(std::size_t size)
{
    // The return address is taken here, in the operator itself, because in a helper it could name
    // this operator instead of the code that asked, and inOneTbb would then test the wrong
    // library.
    return allocateOrThrow(size, alignof(std::max_align_t), __builtin_return_address(0));
}

void* operator new[](std::size_t size)
{
    return allocateOrThrow(size, alignof(std::max_align_t), __builtin_return_address(0));
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms skip allocateOrThrow, so a failed allocation reaches the caller as null.
    return allocate(size, alignof(std::max_align_t), __builtin_return_address(0));
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size, alignof(std::max_align_t), __builtin_return_address(0));
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}

void operator delete(void* memory) noexcept
{
    // free takes blocks from malloc and aligned_alloc alike, so the delete forms need neither size
    // nor alignment.
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

// The nothrow deletes run when a constructor throws inside a nothrow new expression.
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

namespace OskanTest {

GlobalAllocationCounter::GlobalAllocationCounter() noexcept
{
    // Reset before counting starts; the other way round, a request made in between by another
    // thread would be lost.
    gRequests.store(0, std::memory_order_relaxed);
    gCounting.store(true, std::memory_order_seq_cst);
}

GlobalAllocationCounter::~GlobalAllocationCounter()
{
    // The flag is shared by all counters, so destroying one stops the counting for any other still
    // alive.
    gCounting.store(false, std::memory_order_seq_cst);
}

std::size_t GlobalAllocationCounter::requests() const noexcept
{
    return gRequests.load(std::memory_order_seq_cst);
}

} // namespace OskanTest
