/*
 * Exercises the tagged operator new and delete, the container allocator and the two deleters,
 * mostly by comparing the number of live blocks before and after a use. A test that looks at the
 * count takes its own reading first and compares with that, so blocks held elsewhere in the
 * process do not matter. Counted adds one to an int of the test when it is destroyed, which tells
 * a destructor run apart from a mere release of memory.
 */
#include <oskan/core/Core.h>

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Oskan::Core::liveAllocations;

struct Counted
{
    explicit Counted(int* destroyed) : destroyed_(destroyed) {}
    virtual ~Counted() { ++*destroyed_; }
    int* destroyed_;
};

struct OtherBase
{
    virtual ~OtherBase() = default;
    double payload = 0.0;
};

// Second base first in the layout, so that a Counted* does not point at the block's start.
struct Derived : OtherBase, Counted
{
    using Counted::Counted;
};

TEST(Allocation, TaggedNewAndDeleteKeepTheLiveCount)
{
    const std::size_t before = liveAllocations();
    void* block = ::operator new(64, Oskan::eGeneralMemory, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(liveAllocations(), before + 1);
    ::operator delete(block, Oskan::eGeneralMemory, __FILE__, __LINE__);
    EXPECT_EQ(liveAllocations(), before);
    ::operator delete(nullptr, Oskan::eGeneralMemory, __FILE__, __LINE__);
    // A null release takes nothing off the count; a decrement here would give before - 1.
    EXPECT_EQ(liveAllocations(), before);
}

TEST(Allocation, FailureThrowsInsteadOfReturningNull)
{
    const std::size_t before = liveAllocations();
    EXPECT_THROW(::operator new(static_cast<std::size_t>(-1) / 2, Oskan::eGeneralMemory, __FILE__, __LINE__),
                 std::bad_alloc);
    Oskan::OskanAllocator<double> allocator;
    // The largest size_t divided by 4 is 2^62 - 1, and 8 bytes for each of those elements no
    // longer fits in 64 bits. The refusal may be a std::bad_array_new_length, which derives from
    // the std::bad_alloc expected here.
    EXPECT_THROW(allocator.allocate(static_cast<std::size_t>(-1) / 4), std::bad_alloc);
    EXPECT_EQ(liveAllocations(), before);
}

TEST(Allocation, ACountWhoseByteSizeWrapsIsRefused)
{
    // 2^61 + 1 doubles are 2^64 + 8 bytes: without the check the product wraps to 8 and the caller
    // gets a block of one element for a count it then overruns.
    struct Eight
    {
        double value;
    };
    Oskan::OskanAllocator<Eight> allocator;
    const std::size_t wrapping = static_cast<std::size_t>(-1) / sizeof(Eight) + 2;
    const std::size_t before = liveAllocations();
    // The exact type matters: a plain std::bad_alloc would mean that the count got past the check
    // and failed later.
    EXPECT_THROW(allocator.allocate(wrapping), std::bad_array_new_length);
    EXPECT_THROW(allocator.allocate(static_cast<std::size_t>(-1)), std::bad_array_new_length);
    EXPECT_EQ(liveAllocations(), before);
    // A size just below the header's room is refused by the core allocation itself.
    EXPECT_THROW(::operator new(static_cast<std::size_t>(-1) - 8, Oskan::eGeneralMemory, __FILE__, __LINE__),
                 std::bad_alloc);
    EXPECT_EQ(liveAllocations(), before);
}

TEST(Allocation, DeleterRunsTheVirtualDestructorAndReleasesTheWholeBlock)
{
    const std::size_t before = liveAllocations();
    int destroyed = 0;
    Counted* object = OSKAN_NEW Derived(&destroyed);
    // dynamic_cast to void* gives the start of the whole object, so the inequality proves that the
    // deleter is handed an address inside the block, not its start.
    EXPECT_NE(static_cast<void*>(object), dynamic_cast<void*>(object));
    EXPECT_EQ(liveAllocations(), before + 1);
    Oskan::OskanDeleter<Counted>()(object);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(liveAllocations(), before);
    Oskan::OskanDeleter<Counted>()(nullptr);
}

TEST(Allocation, NullDeleterDeletesNothing)
{
    int destroyed = 0;
    Counted object(&destroyed);
    {
        boost::shared_ptr<Counted> shared(&object, Oskan::NullDeleter());
    }
    EXPECT_EQ(destroyed, 0);
}

TEST(Allocation, ContainersStringsAndCountRecordsUseTheCoreAllocation)
{
    const std::size_t before = liveAllocations();
    {
        std::vector<int, Oskan::OskanAllocator<int>> numbers(100, 7);
        Oskan::String text(200, 'x');
        std::map<int, int, std::less<int>, Oskan::OskanAllocator<std::pair<const int, int>>> map{{1, 2}, {3, 4}};
        // Declared before the pointer, because the destructor of Counted still writes to it when
        // the scope ends.
        int destroyed = 0;
        boost::shared_ptr<Counted> shared(OSKAN_NEW Counted(&destroyed), Oskan::OskanDeleter<Counted>(),
                                          Oskan::OskanAllocator<Counted>());
        // One block for the vector, one for the string (200 characters do not fit inside the
        // object), two map nodes, and two for the shared pointer: the object and its count record.
        EXPECT_EQ(liveAllocations(), before + 1 + 1 + 2 + 2);
    }
    EXPECT_EQ(liveAllocations(), before);
}

TEST(Allocation, LiveCountIsExactUnderConcurrentUse)
{
    const std::size_t before = liveAllocations();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 10000; ++i)
            {
                void* block = ::operator new(16, Oskan::eGeneralMemory, __FILE__, __LINE__);
                ::operator delete(block, Oskan::eGeneralMemory, __FILE__, __LINE__);
            }
        });
    for (auto& thread : threads)
        thread.join();
    // The joins come first, so 40000 balanced pairs are complete here; a lost update of the
    // counter would show as a difference.
    EXPECT_EQ(liveAllocations(), before);
}

} // namespace
