#include "controllers/ControllerTestGraph.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/InternalException.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

// The controller's exact calls (isReady, the virtual signatures) and its answers to broken
// preconditions (null nodes, slices of a node that names another controller or none).

using namespace OskanTest;
using Range = Node::BlockedRange;

namespace {

class ControllerExactnessTest : public LibraryTest
{};

// Counts the walk's questions.
class AskedNode : public TestNode
{
public:
    using TestNode::TestNode;
    bool isReady() const override
    {
        ++asked;
        return TestNode::isReady();
    }
    mutable int asked = 0;
};

// A derived controller overriding threadsAvailable with its public, non-const signature.
class FixedThreadsController : public Controller
{
public:
    std::size_t threadsAvailable() override { return 7; }
};

} // namespace

// A lone walk asks isReady once of a node that is ready on arrival, twice of one that is not.
TEST_F(ControllerExactnessTest, ALoneWalkAsksIsReadyOnceWhenReadyAndTwiceOtherwise)
{
    AskedNode source("Source", 0, 1);
    AskedNode sink("Sink", 1, 0);
    Oskan::DataFlow::Connect(sink.in(0), source.out(0));
    Controller controller;
    controller.addNode(&source);
    controller.addNode(&sink);
    controller.setSinkNode(&sink);
    controller.process();
    EXPECT_EQ(source.asked, 1);
    EXPECT_EQ(sink.asked, 2);
    EXPECT_EQ(sink.processCount(), 1);
}

TEST_F(ControllerExactnessTest, ThreadsAvailableIsOverriddenThroughTheVirtualTable)
{
    FixedThreadsController derived;
    Controller& controller = derived;
    EXPECT_EQ(controller.threadsAvailable(), 7u);
}

TEST_F(ControllerExactnessTest, NullNodesAndCallbacksAreRefusedWithAnExceptionAndChangeNothing)
{
    Controller controller;
    EXPECT_EQ(internalErrorText([&] { controller.addNode(nullptr); }), "Enforce node != NULL");
    EXPECT_EQ(controller.nodesBegin(), controller.nodesEnd());
    EXPECT_EQ(internalErrorText([&] { controller.processSlices(nullptr); }), "Enforce node != NULL");
    EXPECT_EQ(internalErrorText([&] { controller.registerProcessingCallback(nullptr); }), "Enforce callback != NULL");
    TestNode node("Node", 0, 0);
    controller.addNode(&node);
    controller.setSinkNode(&node);
    controller.process();
    EXPECT_EQ(node.processCount(), 1);
    EXPECT_FALSE(controller.getException());
    EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
}

// A controller that must refuse an edit answers false before it looks at the argument, so that a
// refused call never throws, a null one included: while it runs and while it is cancelled.
TEST_F(ControllerExactnessTest, ARefusedCallReturnsFalseBeforeTheNullCheck)
{
    const auto expectRefusedQuietly = [](Controller& controller) {
        EXPECT_NO_THROW(EXPECT_FALSE(controller.addNode(nullptr)));
        EXPECT_NO_THROW(EXPECT_FALSE(controller.registerProcessingCallback(nullptr)));
        EXPECT_EQ(controller.nodesBegin(), controller.nodesEnd());
    };
    {
        SCOPED_TRACE("running");
        Controller controller;
        TestNode sink("Sink", 0, 0);
        sink.work = [&](TestNode&) { expectRefusedQuietly(controller); };
        controller.setSinkNode(&sink);
        controller.process();
        EXPECT_EQ(sink.processCount(), 1);
    }
    {
        SCOPED_TRACE("cancelled");
        Controller controller;
        controller.cancelProcess();
        expectRefusedQuietly(controller);
        controller.getImpl()->resetIfCancelled();
    }
}

// A failing slice reports to the controller whose processSlices runs the loop: here the node
// names no controller at all, or one that was destroyed.
TEST_F(ControllerExactnessTest, AFailingSliceReportsToTheControllerRunningTheLoop)
{
    SliceNode node(Range(1, 8));
    node.failingIndex = 3;
    node.fail = [] { throw std::runtime_error("slice"); };
    {
        Controller controller;
        controller.processSlices(&node);
        EXPECT_TRUE(controller.getException());
        EXPECT_TRUE(loopsAreCancelled(controller));
        controller.getImpl()->resetIfCancelled();
    }
    auto original = std::make_unique<Controller>();
    original->addNode(&node);
    Controller copy(*original);
    original.reset();
    copy.processSlices(&node);
    EXPECT_TRUE(copy.getException());
    EXPECT_TRUE(loopsAreCancelled(copy));
    copy.getImpl()->resetIfCancelled();
}

// Slices that fail while the host reads the stored exception: the read takes the controller's
// lock (ThreadSanitizer checks this).
TEST_F(ControllerExactnessTest, TheStoredExceptionIsReadUnderTheLockWhileSlicesFail)
{
    SliceNode node(Range(1, 400));
    node.failingIndex = 0;
    std::atomic<bool> looping{true};
    node.fail = [] { throw std::runtime_error("slice"); };
    Controller controller;
    controller.addNode(&node);
    std::thread reader([&] {
        while (looping)
            controller.getException();
    });
    for (int round = 0; round < 20; ++round)
    {
        controller.processSlices(&node);
        controller.getImpl()->resetIfCancelled();
    }
    looping = false;
    reader.join();
    EXPECT_TRUE(controller.getException());
}
