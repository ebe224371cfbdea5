#include "async/AsyncChainTest.h"
#include "scheduler/ThreadCountTest.h"

#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/InternalException.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// What wait and resetIfCancelled do after a cancellation: flush the graph and reset the group
// (or throw and keep it cancelled when the flush is refused), and what a run that comes before
// them finds, at every thread count.

using namespace OskanTest;
using Range = Node::BlockedRange;

namespace {

class CancellationCleanUpTest : public AsyncChainTest<ThreadCountTest>
{};

} // namespace

TEST_P(CancellationCleanUpTest, WaitOnAnIdleControllerNeitherSleepsNorFlushes)
{
    EXPECT_TRUE(controller->wait(1.0, 0.5));
    EXPECT_EQ(controller->sleeps, 0);
    EXPECT_EQ(flushes(), 0u);

    // Cancelled while idle, wait cleans up: flushes and resets the group.
    controller->cancelProcess();
    EXPECT_TRUE(controller->wait(1.0, 0.5));
    EXPECT_EQ(controller->sleeps, 0);
    EXPECT_EQ(flushes(), 4u);
    EXPECT_FALSE(loopsAreCancelled(*controller));
    EXPECT_EQ(controller->controllerStatus(), Controller::eStopped);
}

TEST_P(CancellationCleanUpTest, CancelDuringAFrameThenWaitFlushesAndResets)
{
    holdFrameAtGate();
    controller->processAsync();
    controller->cancelProcess();
    EXPECT_EQ(controller->controllerStatus(), Controller::eCancelled);
    gate.open();
    EXPECT_TRUE(finish());
    EXPECT_EQ(flushes(), 4u);
    EXPECT_FALSE(loopsAreCancelled(*controller));
    EXPECT_EQ(controller->controllerStatus(), Controller::eStopped);
    for (std::size_t i = 0; i < chain->size(); ++i)
        EXPECT_FALSE(chain->node(i).isProcessing());

    log.clear();
    controller->processAsync();
    EXPECT_TRUE(finish());
    EXPECT_EQ(processed(log), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_P(CancellationCleanUpTest, FrameStartedWhileCancelledNeverRuns)
{
    controller->cancelProcess();
    controller->processAsync();
    EXPECT_EQ(controller->controllerStatus(), Controller::eRunning);
    EXPECT_TRUE(finish());
    EXPECT_EQ(controller->frames, 0);
    EXPECT_EQ(completion.calls, 0);
    EXPECT_TRUE(processed(log).empty());
    EXPECT_EQ(flushes(), 4u);
    EXPECT_EQ(controller->controllerStatus(), Controller::eStopped);
    EXPECT_FALSE(loopsAreCancelled(*controller));

    controller->processAsync();
    EXPECT_TRUE(finish());
    EXPECT_EQ(completion.calls, 1);
}

TEST_P(CancellationCleanUpTest, ResetIfCancelledFlushesOnlyACancelledGraph)
{
    struct OpenController : ProbeController
    {
        using Controller::resetIfCancelled;
    } open;
    chain->addTo(open);
    open.resetIfCancelled();
    EXPECT_EQ(flushes(), 0u);
    open.cancelProcess();
    open.resetIfCancelled();
    EXPECT_EQ(flushes(), 4u);
    EXPECT_FALSE(loopsAreCancelled(open));
    EXPECT_EQ(open.controllerStatus(), Controller::eStopped);
}

TEST_P(CancellationCleanUpTest, RefusedFlushAfterCancellationThrowsAndKeepsTheGroupCancelled)
{
    struct StubbornController : ProbeController
    {
        void stop() override {}
        using Controller::resetIfCancelled;
    };
    const std::vector<std::pair<const char*, std::function<void(StubbornController&)>>> cleanups = {
        {"wait", [](StubbornController& c) { c.wait(1.0, 0.5); }},
        {"resetIfCancelled", [](StubbornController& c) { c.resetIfCancelled(); }},
    };
    for (const auto& [name, cleanUp] : cleanups)
    {
        SCOPED_TRACE(name);
        StubbornController stubborn;
        chain->addTo(stubborn);
        stubborn.cancelProcess();
        try
        {
            cleanUp(stubborn);
            ADD_FAILURE() << "no exception";
        }
        catch (const Oskan::InternalException& exception)
        {
            EXPECT_STREQ(exception.text(), "bGraphFlushed");
        }
        EXPECT_TRUE(loopsAreCancelled(stubborn));
        EXPECT_EQ(flushes(), 0u);
        stubborn.getImpl()->resetIfCancelled();
    }
}

// A synchronous run that begins while the group is still cancelled from before would run no
// slice and publish results never computed: its first loop stores a failure (unless one is
// stored) that says wait() must come first. A cancellation during the run stores nothing.
TEST_P(CancellationCleanUpTest, ARunLeftCancelledStoresAFailureInsteadOfLookingLikeSuccess)
{
    SliceNode node(Range(1, 8), 1);
    node.work = [](TestNode& self) { self.controller()->processSlices(&self); };
    Controller controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);
    const std::string leftCancelled = "left cancelled";
    const auto expectLeftCancelledFailure = [&] {
        const boost::shared_ptr<Oskan::ExceptionBase> stored = controller.getException();
        ASSERT_TRUE(stored);
        const auto* runtime = dynamic_cast<const Oskan::CPURuntimeException*>(stored.get());
        ASSERT_NE(runtime, nullptr) << stored->what();
        EXPECT_EQ(runtime->condition(), Oskan::CPURuntimeException::eForeignException);
        EXPECT_NE(std::string(stored->what()).find(leftCancelled), std::string::npos) << stored->what();
        EXPECT_NE(std::string(stored->what()).find("wait()"), std::string::npos) << stored->what();
        EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
        EXPECT_TRUE(node.pieces().empty());
    };

    // A failed slice whose failure the host cleared, then a second run without wait().
    node.failingIndex = 2;
    node.fail = [] { throw std::runtime_error("slice"); };
    controller.process();
    ASSERT_TRUE(controller.getException());
    controller.saveException(nullptr);
    controller.flushGraph();
    node.fail = nullptr;
    node.clearPieces();
    controller.process();
    expectLeftCancelledFailure();
    EXPECT_TRUE(controller.wait(1.0, 0.5));

    // A cancellation before the run that no wait cleared.
    controller.saveException(nullptr);
    controller.cancelProcess();
    node.clearPieces();
    controller.process();
    expectLeftCancelledFailure();
    EXPECT_TRUE(controller.wait(1.0, 0.5));

    // A cancellation during the run is the host's own: nothing is stored.
    controller.saveException(nullptr);
    node.work = [](TestNode& self) {
        self.controller()->cancelProcess();
        self.controller()->processSlices(&self);
    };
    controller.process();
    EXPECT_FALSE(controller.getException());
    EXPECT_TRUE(controller.wait(1.0, 0.5));

    // So is one during a run that began left cancelled: the group is cancelled again since the
    // run began, and nothing is stored.
    controller.cancelProcess();
    controller.process();
    EXPECT_FALSE(controller.getException());
    EXPECT_TRUE(controller.wait(1.0, 0.5));

    // After wait() the next run computes everything.
    node.work = [](TestNode& self) { self.controller()->processSlices(&self); };
    node.clearPieces();
    controller.process();
    EXPECT_FALSE(controller.getException());
    EXPECT_TRUE(node.coversExactly(8));
}

INSTANTIATE_TEST_SUITE_P(Counts, CancellationCleanUpTest, everyThreadCount(), threadCountName);
