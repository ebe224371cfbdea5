/*
 * Checks which stages run again after a parameter change or an explicit flush. Most tests build
 * the six-stage integer graph, flush through the kit, process the controller and compare run
 * counts, so a needless run shows as clearly as a missed one. Counts add up over a test, so each
 * expected list includes the earlier rounds. The last test blocks one stage on a worker thread to
 * show that a flush is refused while the controller runs, and that the pending change is still
 * there for a later flush.
 */
#include "kit/StageGraph.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/kit/Invalidation.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

using namespace OskanKitTest;
namespace Kit = Oskan::DataFlow::Kit;
using Counts = std::deque<int>;

using InvalidationTest = OskanTest::LibraryTest;

TEST_F(InvalidationTest, FlushChangedRecomputesTheChangedNodeAndWhatConsumesIt)
{
    Oskan::DataFlow::Controller controller;
    StageGraph graph(controller);
    // A new parameter reports a change, so the first call flushes everything (nothing is computed yet).
    ASSERT_TRUE(Kit::flushChanged(controller));
    controller.process();
    EXPECT_EQ(graph.runCounts(), (Counts{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(graph.sink.outs[0].value(), 0);

    // source, blur, edges, threshold, blend, sink: the blur's gain reaches blend and sink only.
    ASSERT_TRUE(graph.blur.gain.set(5));
    ASSERT_TRUE(Kit::flushChanged(controller));
    controller.process();
    EXPECT_EQ(graph.runCounts(), (Counts{1, 2, 1, 1, 2, 2}));
    // Blur publishes 0 + 5, and blend adds the threshold's 0, so the sink ends at 5. Edges and
    // threshold only supply the data they already hold.
    EXPECT_EQ(graph.sink.outs[0].value(), 5);

    // Nothing changed: nothing is flushed, so nothing runs.
    ASSERT_TRUE(Kit::flushChanged(controller));
    controller.process();
    EXPECT_EQ(graph.runCounts(), (Counts{1, 2, 1, 1, 2, 2}));

    // Two changes on different branches: each node downstream of either is flushed once.
    ASSERT_TRUE(graph.edges.gain.set(1));
    ASSERT_TRUE(graph.source.gain.set(10));
    ASSERT_TRUE(Kit::flushChanged(controller));
    controller.process();
    EXPECT_EQ(graph.runCounts(), (Counts{2, 3, 2, 2, 3, 3}));
    // The source gives 10, blur 10 + 5 = 15, edges and threshold 10 + 1 = 11, and blend 26. Blur's
    // gain of 5 still counts, although only its input changed this time.
    EXPECT_EQ(graph.sink.outs[0].value(), (10 + 5) + (10 + 1));
}

TEST_F(InvalidationTest, FlushChangedClearsOnlyTheFirstFlagOfTheChangedNodes)
{
    Oskan::DataFlow::Controller controller;
    StageGraph graph(controller);
    ASSERT_TRUE(Kit::flushChanged(controller));
    EXPECT_FALSE(graph.blur.gain.isDirty());
    EXPECT_TRUE(graph.blur.gain.isDirtyLumivex()) << "the second flag stays the host's";
    EXPECT_FALSE(graph.blur.hasDirtyParameters());
}

TEST_F(InvalidationTest, FlushDownstreamFlushesANodeAndEverythingThatReadsIt)
{
    Oskan::DataFlow::Controller controller;
    StageGraph graph(controller);
    // Runs without flushChanged on purpose: a new graph holds no data, so all six stages run, and
    // the gains keep the dirty flag checked at the end.
    controller.process();
    ASSERT_EQ(graph.runCounts(), (Counts{1, 1, 1, 1, 1, 1}));
    ASSERT_TRUE(Kit::flushDownstream(controller, graph.edges));
    controller.process();
    EXPECT_EQ(graph.runCounts(), (Counts{1, 1, 2, 2, 2, 2}));
    EXPECT_TRUE(graph.edges.gain.isDirty()) << "flushDownstream leaves the parameters' flags alone";

    const Oskan::DataFlow::Controller::NodeList downstream = Kit::downstreamOf(graph.source);
    EXPECT_EQ(downstream.size(), 6u) << "the blend is reached on two paths and listed once";
    EXPECT_EQ(downstream.front(), &graph.source);
    EXPECT_EQ(downstream.back(), &graph.sink);
}

TEST_F(InvalidationTest, ACycleOfLinksEndsWhereItMeetsAListedNode)
{
    Stage first("first", 1, 1);
    Stage second("second", 1, 1);
    Oskan::DataFlow::Connect(second.ins[0], first.outs[0]);
    Oskan::DataFlow::Connect(first.ins[0], second.outs[0]);
    // The search starts at second, finds first through its output, and from first gets back to
    // second, which is listed already. Without that stop it would go round forever.
    const Oskan::DataFlow::Controller::NodeList downstream = Kit::downstreamOf(second);
    EXPECT_EQ(downstream, (Oskan::DataFlow::Controller::NodeList{&second, &first}));
    // No StageGraph owns these two, so the test has to undo both links itself before the stages
    // are destroyed.
    first.disconnect();
    second.disconnect();
}

// A frame holds the blend until the test lets it go.
TEST_F(InvalidationTest, AFlushDuringARunIsRefusedAndLeavesTheFlagsAndTheData)
{
    Oskan::DataFlow::Controller controller;
    StageGraph graph(controller);
    ASSERT_TRUE(Kit::flushChanged(controller));
    controller.process();
    ASSERT_TRUE(graph.blur.gain.set(2));
    // Makes threshold, blend and sink due again, so the run reaches blend, while blur's new gain
    // stays unflushed for the checks below.
    ASSERT_TRUE(Kit::flushDownstream(controller, graph.threshold));

    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    graph.blend.work = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        // Waiting releases the mutex, which lets the test thread see `entered` and later set
        // `released`.
        changed.wait(lock, [&] { return released; });
    };
    controller.processAsync();
    {
        // The flushes must come after blend has been entered; earlier, the run might not have
        // reached the held stage yet.
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    EXPECT_FALSE(Kit::flushChanged(controller));
    EXPECT_FALSE(Kit::flushDownstream(controller, graph.source));
    EXPECT_EQ(controller.controllerStatus(), Oskan::DataFlow::Controller::eRunning) << "a refused flush stops no run";
    EXPECT_TRUE(graph.blur.gain.isDirty());
    EXPECT_TRUE(graph.source.outs[0].hasData());
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    changed.notify_all();
    // The run has to end before `work` is cleared and the locals it captures by reference go out
    // of scope.
    ASSERT_TRUE(controller.wait(60.0, 0.001));
    graph.blend.work = nullptr;

    EXPECT_TRUE(Kit::flushChanged(controller));
    controller.process();
    // The held run made it 1, 1, 1, 2, 2, 2. The flush that is now accepted finds blur's kept flag
    // and adds one run each to blur, blend and sink.
    EXPECT_EQ(graph.runCounts(), (Counts{1, 2, 1, 2, 3, 3}));
}

} // namespace
