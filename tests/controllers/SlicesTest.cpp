/*
 * Checks how Controller::processSlices() cuts a node's range into pieces, which threads run them,
 * and what a failing or cancelled loop leaves behind. SliceNode records each piece, and the tests
 * read those records after the loop returns. Normally a failing slice is caught, stored in the
 * controller that runs the loop, and cancels that controller's group, so its later loops run
 * nothing until the cancellation is reset. In single-thread mode the whole range is one direct
 * call, and a failure goes straight to the caller.
 */
#include "controllers/ControllerTestGraph.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/InternalException.h>

#include <functional>
#include <thread>
#include <vector>

using namespace OskanTest;
using Oskan::DataFlow::internal::ControllerImpl;
using Range = Node::BlockedRange;

namespace {

class SlicesTest : public LibraryTest
{
protected:
    void TearDown() override
    {
        // The minimum grain is a static setting shared by all controllers, so a value left by one
        // test would change how the next one's ranges are cut.
        Controller::setMinimumGrainSize(1);
        LibraryTest::TearDown();
    }

    // Processes the node's slices on a fresh controller that the node belongs to.
    static void runSlices(SliceNode& node)
    {
        // No sink and no walk are needed: a loop can be run directly on a node that has been
        // added.
        Controller controller;
        controller.addNode(&node);
        controller.processSlices(&node);
    }
};

} // namespace

// The grain is the quotient rounded down and then raised to at least 1: 4096 / 1000 gives 4, 10 /
// 3 gives 3, and 100 / 1000 gives 0, which becomes 1.
TEST_F(SlicesTest, GrainIsTheMinimumGrainDividedByUnitsPerIndexButAtLeastOne)
{
    struct Case
    {
        std::size_t minimumGrain;
        std::uint64_t unitsPerIndex;
        std::size_t grain;
    };
    const Case cases[] = {{1, 1, 1}, {4096, 1000, 4}, {100, 1000, 1}, {0, 1000, 1}, {0, 1, 1}, {10, 3, 3}, {64, 1, 64}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.minimumGrain << " / " << test.unitsPerIndex);
        EXPECT_TRUE(Controller::setMinimumGrainSize(test.minimumGrain));

        // A range of exactly the grain is never cut; one index more is.
        SliceNode atGrain(Range(test.unitsPerIndex, test.grain));
        runSlices(atGrain);
        ASSERT_EQ(atGrain.pieces().size(), 1u);
        EXPECT_EQ(atGrain.pieces()[0].end, test.grain);

        SliceNode aboveGrain(Range(test.unitsPerIndex, test.grain + 1));
        runSlices(aboveGrain);
        EXPECT_GE(aboveGrain.pieces().size(), 2u);
        EXPECT_TRUE(aboveGrain.coversExactly(test.grain + 1));

        // Halves of a piece larger than the grain are never smaller than half a grain.
        SliceNode large(Range(test.unitsPerIndex, 1000));
        runSlices(large);
        EXPECT_TRUE(large.coversExactly(1000));
        // A piece is cut only when it is larger than the grain. With a grain of 4 the smallest
        // such piece has 5 indices and splits into 2 and 3, which matches the bound (4 + 1) / 2 =
        // 2.
        for (const SliceNode::Piece& piece : large.pieces())
            EXPECT_GE(piece.end - piece.begin, (test.grain + 1) / 2);
    }
}

// Zero units per index empties a range just as zero indices do, so Range(0, 100) yields no slice
// in spite of its 100 indices.
TEST_F(SlicesTest, EmptyRangesProcessNoSlice)
{
    for (const Range& range : {Range(), Range(0, 100), Range(8, 0)})
    {
        SliceNode node(range);
        runSlices(node);
        EXPECT_TRUE(node.pieces().empty());
    }
}

// With several threads allowed, 1000 indices at a grain of 1 would be cut; here the grain is
// ignored and the range arrives whole.
TEST_F(SlicesTest, SingleThreadModeMakesOneCallOnTheCallingThread)
{
    SliceNode node(Range(1, 1000));
    Controller controller;
    controller.addNode(&node);
    controller.setSingleThreadMode(true);
    controller.processSlices(&node);
    ASSERT_EQ(node.pieces().size(), 1u);
    EXPECT_EQ(node.pieces()[0].begin, 0u);
    EXPECT_EQ(node.pieces()[0].end, 1000u);
    EXPECT_EQ(node.pieces()[0].thread, std::this_thread::get_id());

    // A failure is not caught there: it passes to the caller, and nothing is cancelled.
    node.failingIndex = 10;
    node.fail = [] { throw HookFailure("slice"); };
    EXPECT_THROW(controller.processSlices(&node), HookFailure);
    // The mode is switched off for the probe, because in single-thread mode its loop would run
    // regardless and the check could not fail.
    controller.setSingleThreadMode(false);
    EXPECT_FALSE(loopsAreCancelled(controller));
    controller.setSingleThreadMode(true);
    EXPECT_FALSE(controller.getException());

    // A cancellation does not stop the one call either.
    node.fail = nullptr;
    // Clears the earlier records, so that the single piece counted below can only come from the
    // loop run after the cancellation.
    node.clearPieces();
    controller.cancelProcess();
    controller.processSlices(&node);
    EXPECT_EQ(node.pieces().size(), 1u);
    ASSERT_TRUE(controller.wait(0.0, 0.0));
}

// In a run, the failing slice of single-thread mode passes out of the node: process() throws it,
// the node stays marked as processing until the graph is flushed, and nothing is stored.
TEST_F(SlicesTest, SingleThreadModeLetsAFailingSliceEndTheRun)
{
    SliceNode node(Range(1, 100));
    node.work = [](TestNode& self) { Controller::processingController(&self)->processSlices(&self); };
    node.failingIndex = 10;
    node.fail = [] { throw HookFailure("slice"); };
    Controller controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);
    controller.setSingleThreadMode(true);
    EXPECT_THROW(controller.process(), HookFailure);
    EXPECT_FALSE(controller.getException());
    EXPECT_TRUE(node.isProcessing());
    ASSERT_TRUE(controller.flushGraph());
    EXPECT_FALSE(node.isProcessing());
    node.fail = nullptr;
    // The flush also makes the node eligible again; without it the walk would skip the node as one
    // in progress. The failed run counts as well, hence 2.
    EXPECT_NO_THROW(controller.process());
    EXPECT_EQ(node.processCount(), 2);
}

// A node shared by two controllers: `adder` added it last, so controller() names it, while
// `runner` (or a copy of it) is the one whose walk processes it.
struct SharedSlicedNode
{
    // The work lambda captures `this`, so an instance must stay where it was built. `adder` has to
    // add the node after `runner` does, or controller() would name the same controller as the walk
    // and the tests would tell nothing apart.
    explicit SharedSlicedNode(std::size_t count) : node(Range(1, count))
    {
        node.work = [this](TestNode& self) {
            Controller* running = Controller::processingController(&self);
            seen.push_back(running);
            if (running != nullptr)
                running->processSlices(&self);
        };
        runner.addNode(&node);
        runner.setSinkNode(&node);
        adder.addNode(&node);
    }

    // Declared before the controllers, so it is destroyed after them and their pointers to it stay
    // valid.
    SliceNode node;
    std::vector<const Controller*> seen;
    Controller runner;
    Controller adder;
};

// Three runs give three entries in `seen`: one for `runner`, then two for its copy, one
// synchronous and one asynchronous. The node has no output, so it is processed in every run
// without a flush. `adder` never appears, although controller() names it.
TEST_F(SlicesTest, ANodeReachesTheControllerWhoseWalkProcessesIt)
{
    SharedSlicedNode shared(1000);
    EXPECT_EQ(shared.node.controller(), &shared.adder);
    EXPECT_EQ(Controller::processingController(&shared.node), nullptr) << "no walk processes it";

    shared.runner.process();
    Controller copy(shared.runner);
    copy.process();
    copy.processAsync();
    ASSERT_TRUE(copy.wait(60.0, 0.001));
    EXPECT_EQ(shared.seen, (std::vector<const Controller*>{&shared.runner, &copy, &copy}));
    EXPECT_EQ(Controller::processingController(&shared.node), nullptr) << "the processing is over";
    EXPECT_EQ(Controller::processingController(nullptr), nullptr);

    // A slice that fails reports to the controller that runs the loop, and the status the node
    // reads after the loop is that controller's.
    shared.node.failingIndex = 500;
    shared.node.fail = [] { throw Oskan::InternalException("file", 1, "slice 500"); };
    // Does not throw: the failure is stored in `runner` and cancels that controller's group alone,
    // so the loops of `adder` still run.
    shared.runner.process();
    EXPECT_TRUE(shared.runner.getException());
    EXPECT_FALSE(shared.adder.getException());
    EXPECT_TRUE(loopsAreCancelled(shared.runner));
    EXPECT_FALSE(loopsAreCancelled(shared.adder));
    ASSERT_TRUE(shared.runner.wait(0.0, 0.0));
}

// Asked from a processing callback, it names the controller that asks.
TEST_F(SlicesTest, AProcessingCallbackReachesTheControllerThatAsks)
{
    // Static, because the lambda must convert to a plain callback and therefore cannot capture a
    // local variable.
    static const Controller* gAsking = nullptr;
    const Controller::ProcessingCallback callback = [](Node* node) {
        gAsking = Controller::processingController(node);
        return true;
    };
    SharedSlicedNode shared(10);
    ASSERT_TRUE(shared.runner.registerProcessingCallback(callback));
    shared.runner.process();
    EXPECT_EQ(gAsking, &shared.runner);
}

// Each case brings its own check, since a library exception keeps its type, text and line while
// any other is stored as a CPURuntimeException with condition 6. An ASSERT inside a check leaves
// only that lambda, and the rest of the case still runs.
TEST_F(SlicesTest, FailingSliceCancelsTheGroupAndStoresACopy)
{
    struct Case
    {
        const char* name;
        std::function<void()> fail;
        std::function<void(const Oskan::ExceptionBase&)> check;
    };
    const Case cases[] = {
        {"library exception", [] { throw Oskan::InternalException("file", 7, "slice 500"); },
         [](const Oskan::ExceptionBase& stored) {
             const auto* internal = dynamic_cast<const Oskan::InternalException*>(&stored);
             ASSERT_NE(internal, nullptr);
             EXPECT_STREQ(internal->text(), "slice 500");
             EXPECT_EQ(internal->line(), 7);
         }},
        {"foreign exception", [] { throw HookFailure("slice 500"); },
         [](const Oskan::ExceptionBase& stored) {
             const auto* runtime = dynamic_cast<const Oskan::CPURuntimeException*>(&stored);
             ASSERT_NE(runtime, nullptr);
             EXPECT_EQ(runtime->condition(), 6);
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        SliceNode node(Range(1, 1000));
        node.failingIndex = 500;
        node.fail = test.fail;
        Controller controller;
        controller.addNode(&node);

        EXPECT_NO_THROW(controller.processSlices(&node));
        EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
        EXPECT_TRUE(loopsAreCancelled(controller));
        ASSERT_TRUE(controller.getException());
        test.check(*controller.getException());

        // Emptied so that the next check sees only the second loop, which runs nothing because the
        // group is still cancelled.
        node.clearPieces();
        controller.processSlices(&node);
        EXPECT_TRUE(node.pieces().empty());

        controller.getImpl()->resetIfCancelled();
        node.fail = nullptr;
        // Needs the reset just above: the same controller then runs its loops in full again.
        controller.processSlices(&node);
        EXPECT_TRUE(node.coversExactly(1000));
    }
}

// The failure stays inside processSlices(), so the node's work returns normally, its flag is
// cleared and the walk ends as usual. In single-thread mode the same failure would leave process()
// and the flag would stay set.
TEST_F(SlicesTest, FailingSliceDuringProcessingLetsTheWalkFinish)
{
    SliceNode node(Range(1, 300));
    node.work = [](TestNode& self) { self.controller()->processSlices(&self); };
    node.failingIndex = 100;
    node.fail = [] { throw HookFailure("slice"); };
    Controller controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);

    EXPECT_NO_THROW(controller.process());
    EXPECT_EQ(node.processCount(), 1);
    EXPECT_FALSE(node.isProcessing());
    EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
    EXPECT_TRUE(controller.getException());
    EXPECT_TRUE(loopsAreCancelled(controller));
    controller.getImpl()->resetIfCancelled();
}

// Holding each piece for 500 microseconds gives threads time to overlap, so that the meter can see
// them. The limit is an upper bound: a loop run by one thread passes too.
TEST_F(SlicesTest, LoopsNeverUseMoreThanTwoThreads)
{
    SliceNode node(Range(1, 200));
    node.holdPerPiece = std::chrono::microseconds(500);
    runSlices(node);
    EXPECT_TRUE(node.coversExactly(200));
    EXPECT_LE(node.meter->most(), 2);
}

TEST_F(SlicesTest, ControllersShareOneSchedulerAndCancelOnlyTheirOwnGroup)
{
    const std::size_t threads = ControllerImpl::schedulerThreadCount();
    // Each node keeps its own meter, so the two loops are measured separately even while they
    // overlap.
    SliceNode first(Range(1, 200)), second(Range(1, 200));
    for (SliceNode* node : {&first, &second})
        node->holdPerPiece = std::chrono::microseconds(500);
    Controller one, two;
    one.addNode(&first);
    two.addNode(&second);

    // Loops of two controllers started from two threads at once: each calling thread works on
    // its own loop at once, and no loop has more threads than the scheduler.
    std::thread other([&] { two.processSlices(&second); });
    one.processSlices(&first);
    other.join();
    EXPECT_TRUE(first.coversExactly(200));
    EXPECT_TRUE(second.coversExactly(200));
    EXPECT_LE(first.ownMeter.most(), static_cast<int>(threads));
    EXPECT_LE(second.ownMeter.most(), static_cast<int>(threads));
    // An unchanged count shows that the second controller added no threads of its own.
    EXPECT_EQ(ControllerImpl::schedulerThreadCount(), threads);

    first.clearPieces();
    // Without this, old and new pieces would both begin at 0, and coversExactly() would reject the
    // repeated start.
    second.clearPieces();
    one.getImpl()->cancelProcess();
    one.processSlices(&first);
    two.processSlices(&second);
    EXPECT_TRUE(first.pieces().empty());
    EXPECT_TRUE(second.coversExactly(200));
    one.getImpl()->resetIfCancelled();
}
