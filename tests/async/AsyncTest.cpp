#include "async/AsyncChainTest.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/InternalException.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace OskanTest;
using Oskan::DataFlow::internal::ControllerImpl;

namespace {

class AsyncTest : public AsyncChainTest<LibraryTest>
{};

} // namespace

TEST_F(AsyncTest, StartReturnsAtOnceRunningWithAnEmptyStore)
{
    // A run without a sink fails and leaves an exception in the store, which the next start has to
    // empty.
    controller->setSinkNode(nullptr);
    controller->processAsync();
    ASSERT_TRUE(finish());
    ASSERT_TRUE(controller->getException());

    controller->setSinkNode(&chain->sink());
    holdFrameAtGate();
    controller->processAsync();
    EXPECT_EQ(controller->controllerStatus(), Controller::eRunning);
    EXPECT_FALSE(controller->getException());
    gate.open();
    EXPECT_TRUE(finish());
    EXPECT_EQ(controller->controllerStatus(), Controller::eStopped);
}

TEST_F(AsyncTest, SuccessfulFrameCallsBackOnceOnItsThread)
{
    std::atomic<std::thread::id> sinkThread{};
    chain->sink().work = [&](TestNode&) { sinkThread = std::this_thread::get_id(); };
    controller->processAsync();
    EXPECT_TRUE(finish());
    EXPECT_EQ(completion.calls, 1);
    EXPECT_EQ(completion.thread.load(), sinkThread.load());
    EXPECT_EQ(processed(log), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(controller->controllerStatus(), Controller::eStopped);
    EXPECT_FALSE(controller->getException());

    // A null callback removes it.
    EXPECT_TRUE(controller->registerProcessingCompletedCallback(nullptr, &completion));
    controller->processAsync();
    EXPECT_TRUE(finish());
    EXPECT_EQ(controller->frames, 2);
    EXPECT_EQ(completion.calls, 1);
}

TEST_F(AsyncTest, FailuresInsideAFrameAreStoredNeverThrown)
{
    struct Case
    {
        const char* name;
        std::function<void(Chain&, Controller&)> arrange;
        std::function<void(const Oskan::ExceptionBase&)> check;
    };
    // The outer lambda takes the expected text and returns the check to run on the stored
    // exception. Only the pointer is captured, so the text must outlive the table, as a literal
    // does.
    const auto internalText = [](const char* text) {
        return [text](const Oskan::ExceptionBase& stored) {
            const auto* internal = dynamic_cast<const Oskan::InternalException*>(&stored);
            // A failed ASSERT leaves only this lambda, which is enough to keep the next line from
            // using a null pointer.
            ASSERT_NE(internal, nullptr);
            EXPECT_STREQ(internal->text(), text);
        };
    };
    // Declared before the loop over the cases, so that it outlives the probe controller that has
    // it as its sink.
    TestNode loop("Loop", 1, 2);
    const Case cases[] = {
        {"no sink", [](Chain&, Controller& c) { c.setSinkNode(nullptr); }, internalText("pSink")},
        {"library exception",
         [](Chain& chain, Controller&) {
             chain.node(1).work = [](TestNode&) { throw Oskan::InternalException("file", 3, "B failed"); };
         },
         internalText("B failed")},
        {"foreign exception",
         [](Chain& chain, Controller&) { chain.node(1).work = [](TestNode&) { throw HookFailure("B failed"); }; },
         [](const Oskan::ExceptionBase& stored) {
             // An exception from outside the library reaches the store wrapped in a library type,
             // so callers need to handle only `ExceptionBase`.
             const auto* runtime = dynamic_cast<const Oskan::CPURuntimeException*>(&stored);
             ASSERT_NE(runtime, nullptr);
             EXPECT_EQ(runtime->condition(), 6);
         }},
        {"cycle of links",
         [&](Chain&, Controller& c) {
             Oskan::DataFlow::Connect(loop.in(0), loop.out(1));
             c.setSinkNode(&loop);
         },
         internalText("Cycle of links: the node is its own producer")},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Each case gets its own graph and controller because `arrange` changes node work, links
        // or the sink. The graph is declared first and so outlives the controller.
        Chain graph({"A", "B", "C"});
        ProbeController probe;
        Completion done;
        graph.addTo(probe);
        probe.registerProcessingCompletedCallback(&Completion::record, &done);
        test.arrange(graph, probe);

        EXPECT_NO_THROW(probe.processAsync());
        EXPECT_TRUE(probe.wait(60.0, 0.001));
        // A frame that fails still reports its completion, exactly once.
        EXPECT_EQ(done.calls, 1);
        EXPECT_EQ(probe.controllerStatus(), Controller::eStopped);
        ASSERT_TRUE(probe.getException());
        test.check(*probe.getException());
    }
}

TEST_F(AsyncTest, FrameRunsOnASchedulerThreadWithoutAWaitEvenForALongChain)
{
    ASSERT_EQ(ControllerImpl::schedulerThreadCount(), 2u);
    // A walk that recursed once per node would nest 100,000 calls here.
    Chain longChain(100000, "Link");
    ProbeController probe;
    longChain.addTo(probe);
    probe.registerProcessingCompletedCallback(&Completion::record, &completion);
    probe.processAsync();
    // Blocks on the completion record, not in the controller's `wait`, so that this thread cannot
    // be the one that runs the frame.
    ASSERT_TRUE(completion.done.waitOpen());
    EXPECT_NE(completion.thread.load(), std::this_thread::get_id());
    EXPECT_TRUE(probe.wait(60.0, 0.001));
    EXPECT_FALSE(probe.getException());
    EXPECT_EQ(longChain.node(0).processCount(), 1);
    EXPECT_EQ(longChain.sink().processCount(), 1);
}

TEST_F(AsyncTest, SleepLastsAtLeastTheRequestedTime)
{
    const auto start = std::chrono::steady_clock::now();
    // The qualified name calls the base class's sleep directly, past the probe controller's
    // replacement, which counts calls and may not sleep.
    controller->Controller::sleep(0.05);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}
