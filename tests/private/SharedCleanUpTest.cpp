#include "wait/ProbedChainTest.h"

#include <oskan/core/InternalException.h>
#include <oskan/data_flow/private/ControllerProbe.h>

#include <atomic>
#include <string>
#include <thread>

// wait from several threads on one cancelled controller: the controller's clean-up turn lets one
// of them flush, and the others take its outcome. The second waiter is known to wait for that
// turn only from the turn's own count of waiters.

using namespace OskanTest;
using Oskan::DataFlow::internal::ControllerProbe;

namespace {

class SharedCleanUpTest : public ProbedChainTest
{};

// What one wait ended with: "true", "false", or the text of what it threw.
std::string outcomeOfWait(Controller& controller)
{
    try
    {
        return controller.wait(60.0, 0.001) ? "true" : "false";
    }
    catch (const HookFailure& failure)
    {
        return failure.what();
    }
    catch (const Oskan::InternalException& failure)
    {
        return failure.text();
    }
}

// Two threads wait on a cancelled controller: the first flushes, the second waits for that
// flush to end and takes its outcome without flushing again.
TEST_P(SharedCleanUpTest, ASecondWaiterTakesTheFirstOnesCleanUp)
{
    struct CleanUpCase
    {
        const char* name;
        bool flushFails;
        const char* first;
        const char* second;
    };
    const CleanUpCase cases[] = {
        {"flush succeeds", false, "true", "true"},
        {"flush fails", true, "flush", "bGraphFlushed"},
    };
    for (const CleanUpCase& row : cases)
    {
        ProbeController controller;
        FlushHookNode node("Flushed", 0, 0);
        controller.addNode(&node);
        std::atomic<int> flushes{0};
        ConcurrencyMeter meter;
        Gate release;
        node.onFlush = [&] {
            meter.enter();
            ++flushes;
            release.waitOpen();
            meter.leave();
            if (row.flushFails)
                throw HookFailure("flush");
        };
        controller.cancelProcess();
        std::string first;
        std::string second;
        step(std::string("two waiters, ") + row.name);
        std::thread firstWaiter([&] { first = outcomeOfWait(controller); });
        while (flushes.load() == 0)
            std::this_thread::yield();
        std::thread secondWaiter([&] { second = outcomeOfWait(controller); });
        // Until the second waiter waits for the first one's flush, or (a fault) flushes itself.
        while (ControllerProbe::cleanUpWaiters(controller) == 0 && flushes.load() < 2)
            std::this_thread::yield();
        release.open();
        firstWaiter.join();
        secondWaiter.join();
        EXPECT_EQ(flushes.load(), 1) << row.name;
        EXPECT_EQ(meter.most(), 1) << row.name;
        EXPECT_EQ(first, row.first) << row.name;
        EXPECT_EQ(second, row.second) << row.name;
        EXPECT_EQ(ControllerProbe::isCancelled(controller), row.flushFails) << row.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, SharedCleanUpTest, everyThreadCount(), threadCountName);

} // namespace
