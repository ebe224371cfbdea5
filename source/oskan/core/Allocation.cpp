#include <oskan/core/Allocation.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> gLiveAllocations{0};

} // namespace

void* operator new(std::size_t size, Oskan::MemoryType, const char*, int)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    gLiveAllocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void operator delete(void* block, Oskan::MemoryType, const char*, int) noexcept
{
    if (block == nullptr)
        return;
    gLiveAllocations.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

namespace Oskan {
namespace Core {

std::size_t liveAllocations() noexcept
{
    return gLiveAllocations.load(std::memory_order_relaxed);
}

} // namespace Core
} // namespace Oskan
