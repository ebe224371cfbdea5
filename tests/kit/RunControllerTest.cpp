/*
 * Exercises asynchronous runs: starting a controller returns a Run handle, which can be waited on,
 * cancelled and asked for a result that gives the outcome and, where one is to blame, the node.
 * Tests that need a run in flight hold a stage at a gate, wait for its arrival, make their checks
 * and only then open the gate, so they don't depend on timing. Outcomes build on what earlier runs
 * left behind: a graph that is not flushed is up to date, and a failed node stays failed. The long
 * timeouts are only there to end a hang.
 */
#include "kit/HeldGraph.h"
#include "kit/StageGraph.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/kit/Invalidation.h>
#include <oskan/data_flow/kit/RunController.h>

#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/InternalException.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace OskanKitTest;
namespace Kit = Oskan::DataFlow::Kit;
using Kit::RunOutcome;

using RunControllerTest = OskanTest::LibraryTest;

TEST_F(RunControllerTest, CallablesWithCapturesServeEachControllerOnItsOwn)
{
    HeldGraph first;
    HeldGraph second;
    std::vector<std::string> firstNodes;
    int secondNodes = 0;
    int firstCompletions = 0;
    int secondCompletions = 0;
    // Returning true lets the walk go on; false would veto the node. The names are read only after
    // the run has been waited for.
    ASSERT_TRUE(first.controller.setProcessingCallable([&](Oskan::DataFlow::Node& node) {
        firstNodes.push_back(Kit::toStdString(node.name()));
        return true;
    }));
    // The incremented count is above 0, so this both counts the node and lets it run.
    ASSERT_TRUE(second.controller.setProcessingCallable([&](Oskan::DataFlow::Node&) { return ++secondNodes > 0; }));
    ASSERT_TRUE(first.controller.setCompletedCallable([&] { ++firstCompletions; }));
    ASSERT_TRUE(second.controller.setCompletedCallable([&] { ++secondCompletions; }));

    // Each controller gets its own flush and start, and both runs are in flight before either is
    // waited for, so a callable shared between them would mix up the counts.
    ASSERT_TRUE(Kit::flushChanged(first.controller));
    ASSERT_TRUE(Kit::flushChanged(second.controller));
    const std::vector<Kit::Run> runs{first.controller.start(), second.controller.start()};
    ASSERT_TRUE(Kit::waitForAll(runs, 60.0));
    EXPECT_TRUE(runs[0].result().completed());
    EXPECT_TRUE(runs[1].result().completed());
    EXPECT_EQ(firstNodes, (std::vector<std::string>{"source", "blur", "edges", "threshold", "blend", "sink"}));
    EXPECT_EQ(secondNodes, 6);
    EXPECT_EQ(firstCompletions, 1);
    EXPECT_EQ(secondCompletions, 1);

    // A second round flushes only what changed, and each controller still counts its own.
    ASSERT_TRUE(second.graph.edges.gain.set(3));
    ASSERT_TRUE(Kit::flushChanged(second.controller));
    EXPECT_EQ(second.controller.start().result().outcome(), RunOutcome::eCompleted);
    // The edges' gain reaches edges, threshold, blend and sink, so 4 nodes are added to the first
    // 6.
    EXPECT_EQ(secondNodes, 6 + 4);
    EXPECT_EQ(secondCompletions, 2);
    EXPECT_EQ(firstCompletions, 1);
}

TEST_F(RunControllerTest, ARunIsDoneOnlyOnceItsWalkHasEnded)
{
    HeldGraph held(true);
    Kit::Run run = held.controller.start();
    // From here on a stage stands at the gate, so the checks that the run is unfinished can't be
    // overtaken by its end.
    held.gate.waitForArrivals(1);
    EXPECT_FALSE(run.done());
    // A timeout of 0 asks for the state without blocking.
    EXPECT_FALSE(run.waitFor(0.0));
    EXPECT_EQ(run.future().wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_FALSE(held.controller.acceptsEdits());
    held.gate.open();
    ASSERT_TRUE(run.waitFor(60.0));
    EXPECT_TRUE(run.done());
    // Both the future and result() deliver the outcome, one after the other, so reading it once
    // doesn't use it up.
    EXPECT_EQ(run.future().get().outcome(), RunOutcome::eCompleted);
    EXPECT_TRUE(run.result().completed());
    EXPECT_TRUE(held.controller.acceptsEdits()) << "result() settles the controller";
    EXPECT_EQ(held.graph.sink.outs[0].value(), 0);

    EXPECT_FALSE(Kit::Run().valid());
    EXPECT_FALSE(Kit::Run().done());
    // A default handle belongs to no run: it is neither valid nor done, and asking for its result
    // throws instead of blocking.
    EXPECT_THROW(Kit::Run().result(), std::future_error);
}

TEST_F(RunControllerTest, AHandleOutlivesItsController)
{
    // Declared outside the block so that the handle is still there once the graph and its
    // controller are destroyed.
    Kit::Run run;
    {
        HeldGraph graph(true);
        run = graph.controller.start();
        EXPECT_EQ(run.controller(), &graph.controller);
        graph.gate.waitForArrivals(1);
    } // the graph lets the run end and waits for it, then the controller goes
    EXPECT_TRUE(run.done());
    // The handle forgets the destroyed controller instead of keeping a stale pointer, yet the
    // result stays readable.
    EXPECT_EQ(run.controller(), nullptr);
    run.cancel(); // reaches no controller
    EXPECT_TRUE(run.result().completed());
}

TEST_F(RunControllerTest, WaitingForAnyOrAllSleepsUntilACompletion)
{
    HeldGraph slow(true);
    HeldGraph quick;
    const std::vector<Kit::Run> runs{slow.controller.start(), quick.controller.start()};
    // Only the run at index 1 can finish, since the one at index 0 is held at its gate.
    EXPECT_EQ(Kit::waitForAny(runs, 60.0), std::optional<std::size_t>(1));
    EXPECT_FALSE(runs[0].done());
    EXPECT_FALSE(Kit::waitForAll(runs, 0.01));
    slow.gate.open();
    ASSERT_TRUE(Kit::waitForAll(runs, 60.0));
    EXPECT_TRUE(runs[0].result().completed());
    EXPECT_TRUE(runs[1].result().completed());
    EXPECT_EQ(slow.controller.sleeps.load() + quick.controller.sleeps.load(), 0) << "no waiter polled";
    // With no runs there is no index to return, while "all of them are done" holds at once.
    EXPECT_EQ(Kit::waitForAny({}, 0.0), std::nullopt);
    EXPECT_TRUE(Kit::waitForAll({}, 0.0));
}

TEST_F(RunControllerTest, AStartWhileARunIsInFlightIsRefused)
{
    HeldGraph held(true);
    Kit::Run run = held.controller.start();
    held.gate.waitForArrivals(1);
    try
    {
        // The throw must leave the first run untouched; it still completes once the gate opens.
        // The completion callable can't be replaced in flight either.
        held.controller.start();
        ADD_FAILURE() << "a second start was accepted";
    }
    catch (const Oskan::InternalException& refused)
    {
        EXPECT_STREQ(refused.what(), "a run of this controller is still in flight");
    }
    EXPECT_FALSE(held.controller.setCompletedCallable([] {}));
    held.gate.open();
    EXPECT_TRUE(run.result().completed());
    EXPECT_TRUE(held.controller.lastRun().done());
}

// A plain function pointer can't capture, so the node to refuse is passed through this variable.
// It must be set before the run starts.
const Oskan::DataFlow::Node* refusedNode = nullptr;

// Returning false for the one chosen node vetoes it; the other nodes pass.
bool refuseTheRefusedNode(Oskan::DataFlow::Node* node)
{
    return node != refusedNode;
}

// Why the sink holds no new data, for every reason a run can give.
TEST_F(RunControllerTest, AResultSaysWhyTheSinkHoldsNoNewData)
{
    HeldGraph graph;
    ASSERT_TRUE(graph.controller.start().result().completed());
    // The first run left data in the sink, so the second start has nothing to do. That is why the
    // cases below flush the graph first.
    EXPECT_EQ(graph.controller.start().result().outcome(), RunOutcome::eUpToDate) << "nothing was flushed";

    // A veto names the node and stops the run.
    ASSERT_TRUE(graph.controller.setProcessingCallable(
        [&](Oskan::DataFlow::Node& node) { return &node != &graph.graph.threshold; }));
    ASSERT_TRUE(graph.controller.flushGraph());
    const Kit::RunResult vetoed = graph.controller.start().result();
    EXPECT_EQ(vetoed.outcome(), RunOutcome::eVetoed);
    EXPECT_EQ(vetoed.node(), &graph.graph.threshold);
    EXPECT_EQ(vetoed.describe(), "vetoed at node " + Kit::toStdString(graph.graph.threshold.debugId()));
    // Removes the callable, so the next veto can come only from the function pointer.
    ASSERT_TRUE(graph.controller.setProcessingCallable(nullptr));

    // A function-pointer callback's veto is found where the walk stopped: the one node that is
    // ready and was not processed.
    ASSERT_TRUE(graph.controller.flushGraph());
    refusedNode = &graph.graph.blend;
    ASSERT_TRUE(graph.controller.registerProcessingCallback(&refuseTheRefusedNode));
    // By then source, blur, edges and threshold have run, and the sink still waits for blend,
    // which leaves blend as the only ready node without a result.
    const Kit::RunResult vetoedByPointer = graph.controller.start().result();
    EXPECT_EQ(vetoedByPointer.outcome(), RunOutcome::eVetoed);
    EXPECT_EQ(vetoedByPointer.node(), &graph.graph.blend);
    ASSERT_TRUE(graph.controller.removeProcessingCallback(&refuseTheRefusedNode));

    // A node that throws: the failure is thrown again, as the core's class it was stored as.
    ASSERT_TRUE(graph.controller.flushGraph());
    graph.graph.edges.work = [] { throw std::runtime_error("edges broke"); };
    Kit::Run failing = graph.controller.start();
    // The node threw std::runtime_error, but callers have to catch the core's class. The future
    // throws it as well, not only result().
    EXPECT_THROW(failing.result(), Oskan::CPURuntimeException);
    EXPECT_THROW(failing.future().get(), Oskan::CPURuntimeException);

    // The next run skips the failed node without a word from the controller; the result names it.
    graph.graph.edges.work = nullptr;
    // Edges would succeed now, but without a flush it is not tried again, so clearing the cause of
    // a failure is not enough.
    const Kit::RunResult skipped = graph.controller.start().result();
    EXPECT_EQ(skipped.outcome(), RunOutcome::eLeftFailed);
    EXPECT_EQ(skipped.node(), &graph.graph.edges);
    EXPECT_FALSE(graph.controller.getException());
    EXPECT_EQ(skipped.describe(), "node " + Kit::toStdString(graph.graph.edges.debugId()) +
                                      " failed in an earlier run and was not flushed since");
    ASSERT_TRUE(graph.controller.flushGraph());
    EXPECT_TRUE(graph.controller.start().result().completed()) << "a flush clears it";
}

TEST_F(RunControllerTest, ACancelledRunSaysSoWhetherItsWalkHadBegunOrNot)
{
    // Cancelled during the walk: the held node finishes, and the walk follows no further input.
    HeldGraph during(true);
    Kit::Run run = during.controller.start();
    during.gate.waitForArrivals(1);
    // Cancelling before the gate opens matters: the other way round, the walk could go on past the
    // held stage first.
    run.cancel();
    during.gate.open();
    EXPECT_EQ(run.result().outcome(), RunOutcome::eCancelled);
    // Source and blur have run; edges, the source's other consumer, is no longer started.
    EXPECT_EQ(during.graph.runCounts(), (std::deque<int>{1, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(during.controller.start().result().completed()) << "the cancellation was cleaned up";

    // Cancelled before a thread took its frame: the frame is dropped, and the run ends all the same.
    HeldGraph before;
    int completions = 0;
    ASSERT_TRUE(before.controller.setCompletedCallable([&] { ++completions; }));
    Kit::Run dropped;
    {
        SchedulerThreads busy;
        // Started while `busy` exists, so no thread takes the frame, and the cancelled run is not
        // done until the block ends.
        dropped = before.controller.start();
        dropped.cancel();
        EXPECT_FALSE(dropped.done());
    }
    ASSERT_TRUE(dropped.waitFor(60.0));
    EXPECT_EQ(dropped.result().outcome(), RunOutcome::eCancelled);
    EXPECT_EQ(before.graph.source.runs.load(), 0);
    // A dropped run still calls the completion callable once, although no node ran.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(before.controller.start().result().completed());
}

TEST_F(RunControllerTest, ARunThatAFlushStoppedSaysItsSinkWasNotProcessed)
{
    HeldGraph held(true);
    Kit::Run run = held.controller.start();
    held.gate.waitForArrivals(1);
    // Returns false like the kit's refused flushes, but those leave the run going. Here the walk
    // ends early, and the outcome is eNotProcessed, not eCancelled.
    EXPECT_FALSE(held.controller.flushGraph()) << "refused while the walk runs, but it stops the walk";
    held.gate.open();
    const Kit::RunResult result = run.result();
    EXPECT_EQ(result.outcome(), RunOutcome::eNotProcessed);
    EXPECT_EQ(result.describe(), "the sink was not processed");
}

TEST_F(RunControllerTest, AThrowingCompletionCallableIsTheRunsFailure)
{
    HeldGraph graph;
    // The nodes all succeed here; only the callable fails. Its exception comes back from result()
    // with its own type, whereas a node's failure arrives as the core's class.
    ASSERT_TRUE(graph.controller.setCompletedCallable([] { throw std::logic_error("callable broke"); }));
    Kit::Run run = graph.controller.start();
    try
    {
        run.result();
        ADD_FAILURE() << "the callable's failure was lost";
    }
    catch (const std::logic_error& failure)
    {
        EXPECT_STREQ(failure.what(), "callable broke");
    }
    EXPECT_TRUE(graph.controller.getException()) << "the frame stores it as a completion callback's";
}

} // namespace
