#include <oskan/core/Core.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

namespace {

struct Sixteen
{
    alignas(16) unsigned char bytes[16];
};

// A count whose size in bytes wraps past the largest size_t must be refused before any block is
// taken: the wrapped size is small enough for malloc to grant, and the caller would then write
// the whole count into it.
template <class T>
void expectWrappingCountsRefused()
{
    constexpr std::size_t largest = std::numeric_limits<std::size_t>::max();
    Oskan::OskanAllocator<T> allocator;
    const std::size_t before = Oskan::Core::liveAllocations();
    // Byte sizes of 0 and sizeof(T) modulo 2^64, and the first count that no longer fits.
    for (const std::size_t count : {largest / sizeof(T) + 1, largest / sizeof(T) + 2, largest})
    {
        SCOPED_TRACE(testing::Message() << sizeof(T) << "-byte elements, count " << count);
        T* block = nullptr;
        EXPECT_THROW(block = allocator.allocate(count), std::bad_alloc);
        if (block != nullptr)
            allocator.deallocate(block, count);
        EXPECT_EQ(Oskan::Core::liveAllocations(), before);
    }
}

TEST(AllocatorOverflow, CountsWhoseByteSizeWrapsAreRefused)
{
    expectWrappingCountsRefused<double>();
    expectWrappingCountsRefused<Sixteen>();
    expectWrappingCountsRefused<std::uint32_t>();
}

} // namespace
