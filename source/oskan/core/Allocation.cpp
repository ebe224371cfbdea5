#include <oskan/core/Allocation.h>

#ifdef OSKAN_FAILURE_INJECTION
#include <oskan/core/testing/FailureInjection.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define OSKAN_CORE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSKAN_CORE_ASAN 1
#endif
#endif
#ifdef OSKAN_CORE_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

std::atomic<std::size_t> gLiveAllocations{0};

// Every block starts with a header that says whether it is live; the caller gets the memory after
// it, which keeps the alignment of malloc. The live stamp depends on the header's address, so a
// header copied elsewhere is not live; a released block is stamped as released before it is
// freed.
struct alignas(std::max_align_t) BlockHeader
{
    std::atomic<std::uintptr_t> state;
};

constexpr std::uintptr_t kLiveStamp = 0x4f534b414e4c4956u;
constexpr std::uintptr_t kReleasedStamp = 0x4f534b414e524c53u;

std::uintptr_t liveStampOf(const BlockHeader* header)
{
    return kLiveStamp ^ reinterpret_cast<std::uintptr_t>(header);
}

// True when the memory of `header` can be read. It lies on the page of the block unless the block
// starts within the first bytes of a page; then it is on the page before, which another allocator
// (the host's, a sanitizer's) need not have mapped. Pages are at least 4 KiB and aligned to their
// size, so the cheap test is exact for every page size.
bool isMapped(const BlockHeader* header, const void* block)
{
    constexpr std::uintptr_t kSmallestPage = 4096;
    if (reinterpret_cast<std::uintptr_t>(block) % kSmallestPage >= sizeof(BlockHeader))
        return true;
    static const std::uintptr_t pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t page = reinterpret_cast<std::uintptr_t>(header) & ~(pageSize - 1);
    unsigned char resident = 0;
    return mincore(reinterpret_cast<void*>(page), 1, &resident) == 0;
}

// The header of a block handed out by the core allocation, or null when `block` cannot be one:
// misaligned, with no readable memory before it, or (under AddressSanitizer, which would
// otherwise stop at the read) lying in memory that is freed or outside any allocation.
BlockHeader* headerOf(void* block)
{
    if (reinterpret_cast<std::uintptr_t>(block) % alignof(BlockHeader) != 0)
        return nullptr;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    if (!isMapped(header, block))
        return nullptr;
#ifdef OSKAN_CORE_ASAN
    if (__asan_region_is_poisoned(header, sizeof(BlockHeader)) != nullptr)
        return nullptr;
#endif
    return header;
}

} // namespace

void* operator new(std::size_t size, Oskan::MemoryType, const char* file, int line)
{
#ifdef OSKAN_FAILURE_INJECTION
    if (Oskan::Core::FailureInjection::failsNow(file, line))
        throw std::bad_alloc();
#else
    (void)file;
    (void)line;
#endif
    if (size > static_cast<std::size_t>(-1) - sizeof(BlockHeader))
        throw std::bad_alloc();
    void* memory = std::malloc(sizeof(BlockHeader) + size);
    if (memory == nullptr)
        throw std::bad_alloc();
    BlockHeader* header = new (memory) BlockHeader;
    header->state.store(liveStampOf(header), std::memory_order_relaxed);
    gLiveAllocations.fetch_add(1, std::memory_order_relaxed);
    return header + 1;
}

void operator delete(void* block, Oskan::MemoryType, const char* file, int line) noexcept
{
    if (block == nullptr)
        return;
    BlockHeader* header = headerOf(block);
    std::uintptr_t expected = header != nullptr ? liveStampOf(header) : 0;
    // Only the release that turns the block from live to released goes on, so the live count
    // falls once per block and never below zero. The header is read before the exchange, which
    // writes even when it fails: memory that is only readable gets the message, not a fault.
    if (header == nullptr || header->state.load(std::memory_order_relaxed) != expected ||
        !header->state.compare_exchange_strong(expected, kReleasedStamp, std::memory_order_relaxed))
        Oskan::Core::stopOnBadRelease(file, line, block);
    gLiveAllocations.fetch_sub(1, std::memory_order_relaxed);
    header->~BlockHeader();
    std::free(header);
}

namespace Oskan {
namespace Core {

std::size_t liveAllocations() noexcept
{
    return gLiveAllocations.load(std::memory_order_relaxed);
}

bool isLiveBlock(const void* block) noexcept
{
    if (block == nullptr)
        return false;
    const BlockHeader* header = headerOf(const_cast<void*>(block));
    return header != nullptr && header->state.load(std::memory_order_relaxed) == liveStampOf(header);
}

void stopOnBadRelease(const char* file, int line, const void* block) noexcept
{
    std::fprintf(stderr,
                 "Oskan core: the release at %s:%d is of %p, which is not a live block of the core allocation "
                 "(it never came from there, or it was released already)\n",
                 file != nullptr ? file : "<unknown file>", line, block);
    std::fflush(stderr);
    std::abort();
}

} // namespace Core
} // namespace Oskan
