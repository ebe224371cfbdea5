/*
 * Makes two threads meet in one clean-up turn and checks who runs the work and what each call
 * returns. Flags hold the first thread inside its work until the second is counted as waiting, so
 * the overlap does not depend on timing.
 */
#include <oskan/data_flow/private/CleanUpTurn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using Oskan::DataFlow::internal::CleanUpTurn;

namespace {

// A thread that comes while another cleans up runs nothing and takes that clean-up's outcome: an
// answer, or false for one that threw. One that comes afterwards runs its own.
TEST(CleanUpTurn, AThreadThatComesDuringAnotherOnesCleanUpTakesItsOutcome)
{
    struct Outcome
    {
        const char* name;
        bool answer;
        bool throws;
    };
    // The throwing case lists false because that is the answer the waiting thread must get.
    const Outcome outcomes[] = {{"succeeds", true, false}, {"is refused", false, false}, {"throws", false, true}};
    for (const Outcome& outcome : outcomes)
    {
        CleanUpTurn turn;
        std::atomic<int> inside{0};
        std::atomic<bool> release{false};
        std::atomic<int> runs{0};
        std::thread first([&] {
            // The exception reaches the thread whose work threw; uncaught there, it would end the
            // process.
            try
            {
                turn.take([&] {
                    ++runs;
                    ++inside;
                    while (!release.load())
                        std::this_thread::yield();
                    if (outcome.throws)
                        throw std::runtime_error("flush");
                    return outcome.answer;
                });
            }
            catch (const std::runtime_error&)
            {}
        });
        // The second thread starts only once the first is inside, or it could take the turn
        // itself.
        while (inside.load() == 0)
            std::this_thread::yield();
        std::atomic<bool> secondAnswered{false};
        // Starts as the opposite of the expected answer, so a value never written fails the check.
        bool secondAnswer = !outcome.answer;
        std::thread second([&] {
            secondAnswer = turn.take([&] {
                ++runs;
                return true;
            });
            secondAnswered = true;
        });
        // Released any earlier, the first could finish before the second arrives, which would then
        // run its own work.
        while (turn.waiting() == 0)
            std::this_thread::yield();
        EXPECT_FALSE(secondAnswered.load()) << outcome.name;
        release = true;
        first.join();
        second.join();
        EXPECT_EQ(runs.load(), 1) << outcome.name;
        EXPECT_EQ(secondAnswer, outcome.answer) << outcome.name;

        // The turn is free again even after a throw, so this call runs its work and the count goes
        // from 1 to 2.
        EXPECT_TRUE(turn.take([&] {
            ++runs;
            return true;
        })) << outcome.name;
        EXPECT_EQ(runs.load(), 2) << outcome.name;
    }
}

} // namespace
