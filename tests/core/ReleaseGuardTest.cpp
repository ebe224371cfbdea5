#include "support/Sanitizers.h"

#include <oskan/core/Core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using Oskan::Core::liveAllocations;

// A record a host made with plain new and then handed to code that releases it through the core.
struct Record
{
    virtual ~Record() = default;
    int value = 0;
};

// Releases `block` through the core, out of the compiler's sight: it must not reject the misuse
// that these tests make on purpose.
void releaseAt(void* block, const char* file, int line)
{
    void* volatile hidden = block;
    ::operator delete(hidden, Oskan::eGeneralMemory, file, line);
}

const char* const kStopMessage = "is not a live block of the core allocation";

class ReleaseGuardDeathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (OskanTest::kThreadSanitizer)
            GTEST_SKIP() << OskanTest::kReleaseGuardUnderThreadSanitizer;
        // The child is started afresh, so that no thread of this process is in the way of fork.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(ReleaseGuardDeathTest, ABlockFromPlainNewStopsTheProcessAtTheRelease)
{
    EXPECT_DEATH(
        {
            Record* record = new Record;
            OSKAN_DELETE(record);
        },
        std::string("the release at .*ReleaseGuardTest.cpp:[0-9]+ .*") + kStopMessage);
    EXPECT_DEATH(
        {
            int* numbers = new int[4];
            releaseAt(numbers, "host.cpp", 42);
        },
        std::string("the release at host.cpp:42 .*") + kStopMessage);
    EXPECT_DEATH(
        {
            void* block = std::malloc(64);
            releaseAt(block, "host.cpp", 43);
        },
        std::string("the release at host.cpp:43 .*") + kStopMessage);
}

TEST_F(ReleaseGuardDeathTest, APointerIntoReadOnlyMemoryGetsTheMessage)
{
    // A pointer into memory that can be read but not written, such as a constant's: the guard
    // must not fault writing the header there.
    EXPECT_DEATH(
        {
            const long page = sysconf(_SC_PAGESIZE);
            char* pages =
                static_cast<char*>(mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            mprotect(pages, page, PROT_READ);
            releaseAt(pages + 64, "constant.cpp", 5);
        },
        std::string("the release at constant.cpp:5 .*") + kStopMessage);
}

TEST_F(ReleaseGuardDeathTest, APointerAfterAnUnmappedPageStillGetsTheMessage)
{
    // Another allocator's block may start a page whose predecessor is not mapped; the guard must
    // not fault reading the header there.
    EXPECT_DEATH(
        {
            const long page = sysconf(_SC_PAGESIZE);
            char* pages =
                static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            munmap(pages, page);
            releaseAt(pages + page, "paged.cpp", 9);
        },
        std::string("the release at paged.cpp:9 .*") + kStopMessage);
}

TEST_F(ReleaseGuardDeathTest, APointerIntoABlockStopsTheProcess)
{
    EXPECT_DEATH(
        {
            char* block = static_cast<char*>(::operator new(64, Oskan::eGeneralMemory, __FILE__, __LINE__));
            releaseAt(block + 1, "inside.cpp", 7);
        },
        std::string("the release at inside.cpp:7 .*") + kStopMessage);
    EXPECT_DEATH(
        {
            char* block = static_cast<char*>(::operator new(64, Oskan::eGeneralMemory, __FILE__, __LINE__));
            releaseAt(block + 32, "inside.cpp", 8);
        },
        std::string("the release at inside.cpp:8 .*") + kStopMessage);
}

// A byte copy of the memory in front of a live block, placed in front of memory of the host's,
// does not make that memory a live block: the guard tells the copy from the original.
TEST_F(ReleaseGuardDeathTest, ACopyOfALiveBlocksHeaderIsNotALiveBlock)
{
    constexpr std::size_t kFront = alignof(std::max_align_t);
    constexpr std::size_t kSize = 64;
    char* block = static_cast<char*>(::operator new(kSize, Oskan::eGeneralMemory, __FILE__, __LINE__));
    char* copy = static_cast<char*>(std::aligned_alloc(kFront, kFront + kSize));
    ASSERT_NE(copy, nullptr);
    std::memcpy(copy, block - kFront, kFront + kSize);
    EXPECT_TRUE(Oskan::Core::isLiveBlock(block));
    EXPECT_FALSE(Oskan::Core::isLiveBlock(copy + kFront));
    EXPECT_DEATH(releaseAt(copy + kFront, "copy.cpp", 5), std::string("the release at copy.cpp:5 .*") + kStopMessage);
    std::free(copy);
    releaseAt(block, __FILE__, __LINE__);
}

TEST_F(ReleaseGuardDeathTest, ASecondReleaseStopsTheProcessAtThatRelease)
{
    EXPECT_DEATH(
        {
            void* block = ::operator new(64, Oskan::eGeneralMemory, __FILE__, __LINE__);
            releaseAt(block, "first.cpp", 1);
            releaseAt(block, "second.cpp", 2);
        },
        std::string("the release at second.cpp:2 .*") + kStopMessage);
    EXPECT_DEATH(
        {
            Oskan::String text(100, 'x');
            Oskan::String::allocator_type allocator;
            char* storage = text.data();
            allocator.deallocate(storage, text.capacity() + 1);
        },
        std::string("the release at .*OskanAllocator.h:[0-9]+ .*") + kStopMessage);
}

// Objects whose destructor releases memory of its own: destroying one twice would free that
// memory twice before any check of the object's own block.
struct Holder
{
    std::string text = std::string(100, 'x');
};

struct PolymorphicHolder : Record
{
    std::string text = std::string(100, 'y');
};

// Releases `object` twice through OSKAN_DELETE, out of the compiler's sight.
template <class T>
void deleteTwice(T* object)
{
    T* volatile hidden = object;
    OSKAN_DELETE(hidden);
    OSKAN_DELETE(hidden);
}

TEST_F(ReleaseGuardDeathTest, DeletingAnObjectTwiceStopsBeforeItsDestructorRunsAgain)
{
    const std::string message = std::string("the release at .*ReleaseGuardTest.cpp:[0-9]+ .*") + kStopMessage;
    EXPECT_DEATH(deleteTwice(OSKAN_NEW Holder), message);
    // Finding the block of a polymorphic object that is not live reads its type, which
    // AddressSanitizer reports as a use after free before the guard speaks.
    const std::string polymorphicMessage = OskanTest::kAddressSanitizer ? "heap-use-after-free|" + message : message;
    EXPECT_DEATH(deleteTwice<Record>(OSKAN_NEW PolymorphicHolder), polymorphicMessage);
}

TEST(ReleaseGuard, GoodReleasesKeepTheCountExact)
{
    // Blocks of every size and alignment class come and go without a false alarm.
    const std::size_t before = liveAllocations();
    std::vector<void*> blocks;
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 1000u, 100000u})
        blocks.push_back(::operator new(size, Oskan::eGeneralMemory, __FILE__, __LINE__));
    for (void* block : blocks)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(liveAllocations(), before + blocks.size());
    for (void* block : blocks)
        ::operator delete(block, Oskan::eGeneralMemory, __FILE__, __LINE__);
    EXPECT_EQ(liveAllocations(), before);
}

} // namespace
