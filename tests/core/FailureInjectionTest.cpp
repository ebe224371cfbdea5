/*
 * Checks that a chosen allocation can be made to fail and that the place it came from is reported;
 * it is compiled only when failure injection is built in. Each test arms a request with
 * failAllocation(n), allocates through a tagged new or a container using the core allocator, and
 * then reads failed(), failedSite() and the kept stack. The request and its report are shared by
 * the process, so the fixture disarms after each test.
 */
#ifdef OSKAN_FAILURE_INJECTION

#include <oskan/core/AllocationSite.h>
#include <oskan/core/Core.h>
#include <oskan/core/testing/FailureInjection.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using Oskan::Core::FailureInjection;
using Oskan::Core::liveAllocations;

// The caller's number is passed as the line of the site, so a report of "site.cpp" and 3 points to
// the call allocateAt(3).
void* allocateAt(int line)
{
    return ::operator new(32, Oskan::eGeneralMemory, "site.cpp", line);
}

void release(void* block)
{
    ::operator delete(block, Oskan::eGeneralMemory, __FILE__, __LINE__);
}

// Compares only the tail, as a reported file may carry a path: for "a/b.cpp" and "b.cpp" the
// lengths are 7 and 5, and the comparison starts at 2. A null text counts as empty.
bool endsWith(const char* text, const std::string& suffix)
{
    const std::string whole = text != nullptr ? text : "";
    return whole.size() >= suffix.size() && whole.compare(whole.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class FailureInjectionTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT ends the test early, so a request that was not used up cannot fail
    // an allocation of the next test.
    void TearDown() override { FailureInjection::failAllocation(0); }
};

TEST_F(FailureInjectionTest, OnlyTheRequestedAllocationFailsAndItsSiteIsKept)
{
    const std::size_t before = liveAllocations();
    // Counting starts at the request: allocations 1 and 2 succeed, 3 throws and 4 succeeds again,
    // which leaves three new live blocks.
    FailureInjection::failAllocation(3);
    void* first = allocateAt(1);
    void* second = allocateAt(2);
    EXPECT_FALSE(FailureInjection::failed());
    EXPECT_EQ(FailureInjection::failedSite().file, nullptr);
    EXPECT_THROW(allocateAt(3), std::bad_alloc);
    ASSERT_TRUE(FailureInjection::failed());
    EXPECT_STREQ(FailureInjection::failedSite().file, "site.cpp");
    EXPECT_EQ(FailureInjection::failedSite().line, 3);
    void* fourth = allocateAt(4);
    EXPECT_EQ(liveAllocations(), before + 3);
    for (void* block : {first, second, fourth})
        release(block);
    EXPECT_EQ(liveAllocations(), before);
    EXPECT_STREQ(FailureInjection::failedSite().file, "site.cpp");
}

TEST_F(FailureInjectionTest, ZeroAndDisarmLeaveEveryAllocationAlone)
{
    FailureInjection::failAllocation(0);
    release(allocateAt(1));
    FailureInjection::failAllocation(2);
    release(allocateAt(1));
    FailureInjection::disarm();
    // This would have been the second allocation since the request; it succeeds because the
    // request was withdrawn.
    release(allocateAt(2));
    release(allocateAt(3));
    EXPECT_FALSE(FailureInjection::failed());

    // A report survives disarm; a new request clears it.
    FailureInjection::failAllocation(1);
    EXPECT_THROW(allocateAt(7), std::bad_alloc);
    FailureInjection::disarm();
    EXPECT_TRUE(FailureInjection::failed());
    FailureInjection::failAllocation(5);
    EXPECT_FALSE(FailureInjection::failed());
}

using Numbers = std::vector<int, Oskan::OskanAllocator<int>>;

// The line is stored before the growth because the growth may throw. The marked call must stay on
// the line directly below the assignment, with nothing put between them, or the stored number no
// longer matches the reported one.
void growMarked(Numbers& numbers, int* line)
{
    *line = __LINE__ + 1; // the line of the mark
    OSKAN_ALLOCATING(numbers.push_back(1));
}

TEST_F(FailureInjectionTest, ContainerGrowthIsReportedAtTheMarkedCodeNotAtTheAllocator)
{
    Numbers numbers;
    int markedLine = 0;
    FailureInjection::failAllocation(1);
    EXPECT_THROW(growMarked(numbers, &markedLine), std::bad_alloc);
    EXPECT_TRUE(endsWith(FailureInjection::failedSite().file, "FailureInjectionTest.cpp"));
    EXPECT_EQ(FailureInjection::failedSite().line, markedLine);
    // A push_back that fails to get memory leaves the vector as it was. It therefore still has no
    // storage, and the next push_back must allocate too.
    EXPECT_TRUE(numbers.empty());

    // Without a mark the allocator's header is all that is known.
    FailureInjection::failAllocation(1);
    EXPECT_THROW(numbers.push_back(2), std::bad_alloc);
    EXPECT_TRUE(endsWith(FailureInjection::failedSite().file, "oskan/core/OskanAllocator.h"));

    // A tagged new inside a marked expression keeps its own site.
    FailureInjection::failAllocation(1);
    EXPECT_THROW(OSKAN_ALLOCATING(allocateAt(11)), std::bad_alloc);
    EXPECT_STREQ(FailureInjection::failedSite().file, "site.cpp");
    EXPECT_EQ(FailureInjection::failedSite().line, 11);
    // The mark is taken back even when its expression is left by an exception; otherwise it would
    // claim later allocations.
    EXPECT_EQ(Oskan::Core::AllocationSite::current(), nullptr);
}

// Grows `numbers` without a mark; `returnAddress` is where the call returns to in the caller.
[[gnu::noinline]] void growUnmarked(Numbers& numbers, void** returnAddress)
{
    *returnAddress = __builtin_return_address(0);
    numbers.push_back(1);
}

std::vector<void*> failedStack()
{
    std::vector<void*> frames(64);
    // The vector is cut to the number of frames reported, so an empty result means that no stack
    // was kept.
    frames.resize(FailureInjection::failedStack(frames.data(), frames.size()));
    return frames;
}

// Only the stack names the code behind an unmarked container's growth, so only then is it kept.
TEST_F(FailureInjectionTest, TheStackIsKeptOnlyWhenNothingElseNamesTheSite)
{
    Numbers numbers;
    void* returnAddress = nullptr;
    FailureInjection::failAllocation(1);
    EXPECT_THROW(growUnmarked(numbers, &returnAddress), std::bad_alloc);
    const std::vector<void*> stack = failedStack();
    EXPECT_NE(std::find(stack.begin(), stack.end(), returnAddress), stack.end())
        << "the stack holds the call of the growing function";

    int markedLine = 0;
    FailureInjection::failAllocation(1);
    EXPECT_THROW(growMarked(numbers, &markedLine), std::bad_alloc);
    EXPECT_TRUE(failedStack().empty()) << "a marked growth is named by its mark";

    FailureInjection::failAllocation(1);
    EXPECT_THROW(allocateAt(12), std::bad_alloc);
    EXPECT_TRUE(failedStack().empty()) << "a tagged new names its own site";

    FailureInjection::failAllocation(0);
    EXPECT_TRUE(failedStack().empty()) << "no failure, no stack";
}

TEST_F(FailureInjectionTest, ExactlyOneAllocationFailsAcrossThreads)
{
    const std::size_t before = liveAllocations();
    std::atomic<int> failures{0};
    // The threads make 4 * 2000 = 8000 allocations in all, so the 5000th is reached, in whichever
    // thread comes to it. A count kept for each thread would stop at 2000 and never fail.
    FailureInjection::failAllocation(5000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&failures] {
            for (int i = 0; i < 2000; ++i)
            {
                try
                {
                    release(allocateAt(i));
                }
                catch (const std::bad_alloc&)
                {
                    // allocateAt threw before release was called, so there is no block to give
                    // back here.
                    ++failures;
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 1);
    EXPECT_TRUE(FailureInjection::failed());
    EXPECT_EQ(liveAllocations(), before);
}

} // namespace

#endif
