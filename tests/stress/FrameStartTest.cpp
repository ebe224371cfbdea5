#include "support/LibraryTest.h"
#include "support/TestConnectors.h"

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/internal/ControllerImpl.h>

namespace OskanTest {
namespace {

using Oskan::DataFlow::Controller;

class FrameStartTest : public LibraryTest
{};

// Frames started one after another, each waited for at once: the scheduler's worker must pick
// up every frame by itself, since wait only polls while the run is marked. A frame left in the
// queue of the thread that started it (instead of being handed to the worker) is never run,
// and wait then gives up. Short frames (one without a sink fails at once) make the worker go
// idle between frames, which is where a frame can be missed.
TEST_F(FrameStartTest, EveryFrameStartsWithoutTheHostsHelp)
{
    TestNode sink("Sink", 0, 0);
    Controller controller;
    controller.addNode(&sink);
    int unfinished = 0;
    constexpr int kFrames = 20000;
    for (int frame = 0; frame < kFrames && unfinished == 0; ++frame)
    {
        controller.setSinkNode(frame % 2 == 0 ? &sink : nullptr);
        controller.processAsync();
        // Generous: a frame of one empty node ends in microseconds.
        if (!controller.wait(10.0, 0.0001))
            ++unfinished;
    }
    // A frame that never started is run by the destructor, so that the controller can go.
    EXPECT_EQ(unfinished, 0) << "a frame did not start within ten seconds of polling";
}

} // namespace
} // namespace OskanTest
