/*
 * Repeats an operation with a later allocation failing each time, until one pass ends without
 * reaching the armed allocation. sweep builds an Attempt for each number, the case calls its run,
 * and run brackets the operation with arm and disarm. disarm copies what FailureInjection recorded
 * into the attempt, where sweep reads it once the case has returned.
 */
#include "failure/AllocationSweep.h"

#include <oskan/data_flow/DataFlow.h>

#include <sstream>

namespace OskanTest {

using Oskan::Core::FailureInjection;

namespace {

// No operation of the library needs this many allocations; reaching it means the sweep never ends.
constexpr std::size_t kMostAllocations = 10000;
// Deeper than any call chain from a test into the allocator.
constexpr std::size_t kStackDepth = 64;

std::string describe(const Site& site)
{
    std::ostringstream text;
    text << (site.file != nullptr ? site.file : "<no site>") << ":" << site.line;
    return text.str();
}

// Counts every recorded part of the running test's result; passing EXPECT checks add none. A test
// must be running, since current_test_info is null outside one.
int failureCount()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

} // namespace

Attempt::Attempt(std::size_t failingAllocation) : failingAllocation_(failingAllocation) {}

Attempt::~Attempt()
{
    FailureInjection::disarm();
}

void Attempt::arm()
{
    if (ran_)
        ADD_FAILURE() << "an attempt runs its operation once";
    ran_ = true;
    FailureInjection::failAllocation(failingAllocation_);
}

Outcome Attempt::disarm(bool threw)
{
    // Disarming comes first, so the resizing and the messages below run with no failure armed.
    FailureInjection::disarm();
    reached_ = FailureInjection::failed();
    site_ = FailureInjection::failedSite();
    stack_.resize(kStackDepth);
    stack_.resize(FailureInjection::failedStack(stack_.data(), stack_.size()));
    if (threw && !reached_)
        ADD_FAILURE() << "std::bad_alloc came out without the armed failure";
    if (!reached_)
        return threw ? Outcome::Threw : Outcome::Completed;
    return threw ? Outcome::Threw : Outcome::Absorbed;
}

void PrintTo(const SweepCase& sweepCase, std::ostream* stream)
{
    *stream << sweepCase.name;
}

std::vector<FailedAllocation> sweep(const SweepCase& sweepCase)
{
    std::vector<FailedAllocation> failed;
    // For an operation with three allocations, attempts 1 to 3 each add an entry and attempt 4
    // reaches nothing, so three entries are returned.
    for (std::size_t n = 1; n <= kMostAllocations; ++n)
    {
        SCOPED_TRACE(sweepCase.name + ", allocation " + std::to_string(n) + " failing");
        const int failuresBefore = failureCount();
        // Taken before initialize, so blocks left behind by starting or stopping the library count
        // as leaks too.
        const std::size_t liveBefore = Oskan::Core::liveAllocations();
        Oskan::DataFlow::Library::initialize();
        Attempt attempt(n);
        try
        {
            sweepCase.attempt(attempt);
        }
        catch (const std::exception& exception)
        {
            ADD_FAILURE() << "the case's checks met " << exception.what();
        }
        if (Oskan::DataFlow::Library::isInitialized())
            Oskan::DataFlow::Library::terminate();
        EXPECT_EQ(Oskan::Core::liveAllocations(), liveBefore) << "blocks of the core allocation leaked";
        if (failureCount() != failuresBefore && attempt.reachedFailure())
            ADD_FAILURE() << "the failed allocation was asked for at " << describe(attempt.failedSite());
        // A case that never calls run also ends the sweep here, on its first attempt.
        if (!attempt.reachedFailure())
            return failed;
        failed.push_back(FailedAllocation{attempt.failedSite(), attempt.failedStack()});
    }
    ADD_FAILURE() << sweepCase.name << " still allocates after " << kMostAllocations << " allocations";
    return failed;
}

void expectOutward(Outcome outcome)
{
    EXPECT_NE(outcome, Outcome::Absorbed) << "the allocation failed but nothing came out";
}

} // namespace OskanTest
