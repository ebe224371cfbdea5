#include "controllers/ControllerTestGraph.h"
#include "support/LibraryTest.h"

#include <string>
#include <vector>

using namespace OskanTest;

namespace {

// Records every stop and every completion callback, each with the status it found.
class RecordingController : public Controller
{
public:
    RecordingController() { registerProcessingCompletedCallback(&RecordingController::completed, this); }

    void stop() override
    {
        log.record("stop after " + statusName());
        Controller::stop();
    }

    std::string statusName() const
    {
        static const char* const names[] = {"stopped", "running", "cancelled"};
        return names[controllerStatus()];
    }

    CallLog log;

private:
    static bool completed(void* data)
    {
        auto* controller = static_cast<RecordingController*>(data);
        controller->log.record("callback in " + controller->statusName());
        return true;
    }
};

class CompletionOrderTest : public LibraryTest
{};

// The completion callback comes first and sees the run's status; stop() follows it.
TEST_F(CompletionOrderTest, CallbackRunsBeforeTheFinalStop)
{
    Chain chain({"A", "B"});
    RecordingController controller;
    chain.addTo(controller);
    controller.processAsync();
    ASSERT_TRUE(controller.wait(60.0, 0.0));
    // In a frame the walk's own stop comes first, then the callback, then the final stop.
    const std::vector<std::string> frame = controller.log.entries();
    ASSERT_GE(frame.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(frame.end() - 2, frame.end()),
              (std::vector<std::string>{"callback in stopped", "stop after stopped"}));
    EXPECT_EQ(controller.log.count("callback in stopped"), 1u);

    // Called by the host on a cancelled controller: the callback still finds it cancelled.
    controller.log.clear();
    controller.cancelProcess();
    controller.notifyOfCompletion();
    EXPECT_EQ(controller.log.entries(), (std::vector<std::string>{"callback in cancelled", "stop after cancelled"}));
    EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
    EXPECT_TRUE(controller.wait(0.0, 0.0));
}

} // namespace
