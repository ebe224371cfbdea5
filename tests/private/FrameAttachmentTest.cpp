#include "wait/ProbedChainTest.h"

#include <oskan/data_flow/private/ControllerProbe.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// Each frame a controller starts stays attached to its frame group until the frame ends, and
// none is attached once wait() returns. The contract tests of frames and of wait see the results;
// these read the attachment count itself.

using namespace OskanTest;
using Oskan::DataFlow::internal::ControllerProbe;

namespace {

class FrameAttachmentTest : public ProbedChainTest
{
protected:
    int attached() { return ControllerProbe::referenceCount(*probe) - 1; }
};

TEST_P(FrameAttachmentTest, EveryStartedFrameIsAttachedUntilItEnds)
{
    EXPECT_EQ(attached(), 0) << "a new controller";
    holdFrameAtGate();
    probe->processAsync();
    probe->processAsync();
    EXPECT_EQ(attached(), 2) << "two frames held";
    gate.open();
    EXPECT_TRUE(probe->wait(60.0, 0.001));
    EXPECT_EQ(attached(), 0);
}

// However the frames went, wait() returns with none attached.
TEST_P(FrameAttachmentTest, NoFrameIsAttachedOnceWaitReturns)
{
    struct Case
    {
        const char* name;
        std::function<void(Chain&, ProbeController&)> start;
    };
    const Case cases[] = {
        {"a successful frame", [](Chain&, ProbeController& c) { c.processAsync(); }},
        {"a frame without a sink (set again once the frame is over)",
         [](Chain&, ProbeController& c) {
             c.setSinkNode(nullptr);
             c.processAsync();
         }},
        {"a frame started while cancelled",
         [](Chain&, ProbeController& c) {
             c.cancelProcess();
             c.processAsync();
         }},
        {"a frame cancelled as it starts",
         [](Chain&, ProbeController& c) {
             c.processAsync();
             c.cancelProcess();
         }},
        {"frames started from two threads at once",
         [](Chain&, ProbeController& c) {
             std::atomic<int> ready{0};
             const auto start = [&] {
                 ++ready;
                 while (ready.load() < 2)
                     std::this_thread::yield();
                 for (int i = 0; i < 50; ++i)
                     c.processAsync();
             };
             std::thread first(start);
             std::thread second(start);
             first.join();
             second.join();
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        step(test.name);
        test.start(*chain, *probe);
        EXPECT_TRUE(probe->wait(60.0, 0.001));
        EXPECT_EQ(attached(), 0);
        EXPECT_FALSE(ControllerProbe::isCancelled(*probe));
        probe->setSinkNode(&chain->sink());
        probe->saveException(nullptr);
        probe->flushGraph();
    }
}

// Many rounds of two controllers' frames, one of them cancelled every other round: after each
// round's waits neither has a frame attached.
TEST_P(FrameAttachmentTest, RoundsOfCancelledAndFinishedFramesLeaveNoneAttached)
{
    constexpr int kRounds = 1000;
    Chain otherChain({"X", "Y"});
    ProbeController other;
    otherChain.addTo(other);
    step("rounds of frames");
    for (int round = 0; round < kRounds; ++round)
    {
        probe->processAsync();
        other.processAsync();
        if (round % 2 == 0)
            probe->cancelProcess();
        ASSERT_TRUE(probe->wait(60.0, 0.0005)) << "round " << round;
        ASSERT_TRUE(other.wait(60.0, 0.0005)) << "round " << round;
        ASSERT_EQ(attached(), 0) << "round " << round;
        ASSERT_EQ(ControllerProbe::referenceCount(other), 1) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, FrameAttachmentTest, everyThreadCount(), threadCountName);

} // namespace
