#include "async/AsyncTestSupport.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <sched.h>

#include <chrono>
#include <thread>

// Run by its own test entry under a two-CPU affinity mask, set before the program starts (the
// library reads the machine's thread count when it is loaded); elsewhere it is skipped.

using namespace OskanTest;
using Range = Node::BlockedRange;

namespace {

int allowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// A sliced node whose pieces wait until a second thread has been in a piece at the same time, up
// to one generous limit for the whole loop, so that the count of threads met does not depend on
// how fast threads join the loop.
class MeetingSliceNode : public SliceNode
{
public:
    using SliceNode::SliceNode;
    void processSlice(std::size_t begin, std::size_t end) override
    {
        meeting.enter();
        while (meeting.most() < 2 && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        meeting.leave();
        SliceNode::processSlice(begin, end);
    }
    ConcurrencyMeter meeting;
    std::chrono::steady_clock::time_point limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
};

class TwoCpuTest : public LibraryTest
{};

// On two CPUs the scheduler has its two threads for frames, besides the host's: a frame's loop,
// while its host polls from outside any walk, gets both.
TEST_F(TwoCpuTest, APolledFramesLoopGetsBothSchedulerThreads)
{
    if (allowedCpus() != 2)
        GTEST_SKIP() << "needs a two-CPU affinity mask (see tests/scheduler/run-on-two-cpus.sh)";
    MeetingSliceNode node(Range(1, 64));
    node.work = [](TestNode& self) { self.controller()->processSlices(&self); };
    Controller controller;
    controller.addNode(&node);
    controller.setSinkNode(&node);
    ASSERT_EQ(Oskan::DataFlow::internal::ControllerImpl::schedulerThreadCount(), 2u);
    controller.processAsync();
    EXPECT_TRUE(controller.wait(120.0, 0.001));
    EXPECT_TRUE(node.coversExactly(64));
    EXPECT_EQ(node.meeting.most(), 2);
    for (const SliceNode::Piece& piece : node.pieces())
        EXPECT_NE(piece.thread, std::this_thread::get_id());
}

} // namespace
