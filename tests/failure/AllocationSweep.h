#pragma once

#include "failure/StackPlaces.h"

#include <oskan/core/testing/FailureInjection.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <new>
#include <string>
#include <vector>

namespace OskanTest {

using Site = Oskan::Core::FailureInjection::Site;

// One allocation made to fail: its site, and the calling stack when only the stack names the
// code behind it (a container or string grown by a template of an installed header).
struct FailedAllocation
{
    Site site;
    Stack stack;
};

// What came of an operation run with one allocation armed to fail.
enum class Outcome
{
    // The armed allocation was not reached and the operation returned normally.
    Completed,
    // The armed allocation failed and std::bad_alloc came out of the operation.
    Threw,
    // The armed allocation failed and nothing came out: the failure was stored (a frame, a loop)
    // or handled inside.
    Absorbed
};

// One attempt of an operation: its fixtures are made before `run` and checked after it, while
// nothing is armed; `run` arms the failure of the attempt's allocation for the operation alone.
class Attempt
{
public:
    explicit Attempt(std::size_t failingAllocation);
    ~Attempt();
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    // Runs `operation` with the n-th tagged allocation from now failing. An exception that is not
    // std::bad_alloc, or one that comes without the armed failure, is a test failure (and counts
    // as Threw). Called once per attempt.
    template <class Operation>
    Outcome run(Operation&& operation)
    {
        arm();
        try
        {
            operation();
        }
        catch (const std::bad_alloc&)
        {
            return disarm(true);
        }
        catch (const std::exception& exception)
        {
            ADD_FAILURE() << "the operation let out " << exception.what() << " instead of std::bad_alloc";
            disarm(true);
            return Outcome::Threw;
        }
        catch (...)
        {
            ADD_FAILURE() << "the operation let out an exception that is not a std::exception";
            disarm(true);
            return Outcome::Threw;
        }
        return disarm(false);
    }

    // True when the operation reached the failing allocation.
    bool reachedFailure() const { return reached_; }
    Site failedSite() const { return site_; }
    const Stack& failedStack() const { return stack_; }
    std::size_t failingAllocation() const { return failingAllocation_; }

private:
    void arm();
    Outcome disarm(bool threw);

    std::size_t failingAllocation_;
    bool ran_ = false;
    bool reached_ = false;
    Site site_{nullptr, 0};
    Stack stack_;
};

// An operation of the library and its checks: makes what the operation needs, runs it once
// through the attempt, checks the state it leaves (the failure guarantee after a failure, the
// result after success) and destroys what it made.
struct SweepCase
{
    std::string name;
    std::function<void(Attempt&)> attempt;
};

// Test names and messages show the case by its name.
void PrintTo(const SweepCase& sweepCase, std::ostream* stream);

// Runs the case with allocation 1, 2, 3, ... failing until an attempt completes without reaching
// its failing allocation. Each attempt runs in a freshly started library, which is stopped again
// afterwards; the core's live-block count must then be where it was before the start. Returns the
// allocations made to fail, one per attempt that reached its allocation.
std::vector<FailedAllocation> sweep(const SweepCase& sweepCase);

// Allowed outcomes: an operation that lets the allocator's exception out.
void expectOutward(Outcome outcome);

} // namespace OskanTest
