#pragma once

#include "controllers/ControllerTestGraph.h"

#include <atomic>
#include <functional>
#include <thread>

namespace OskanTest {

// A controller that counts its sleeps and frames. Its sleep does not sleep unless told to, so
// that polling tests run fast; `onSleep` and `onFrame` see the running count.
class ProbeController : public Controller
{
public:
    void sleep(double seconds) override
    {
        const int count = ++sleeps;
        if (onSleep)
            onSleep(count);
        if (realSleep)
            Controller::sleep(seconds);
    }
    void processFrameFunction() override
    {
        const int count = ++frames;
        if (onFrame)
            onFrame(count);
        Controller::processFrameFunction();
    }

    std::atomic<int> sleeps{0};
    std::atomic<int> frames{0};
    bool realSleep = true;
    std::function<void(int)> onSleep;
    std::function<void(int)> onFrame;
};

// What a completion callback saw.
struct Completion
{
    static bool record(void* data)
    {
        auto* completion = static_cast<Completion*>(data);
        completion->thread = std::this_thread::get_id();
        ++completion->calls;
        completion->done.open();
        return true;
    }

    std::atomic<int> calls{0};
    std::atomic<std::thread::id> thread{};
    Gate done;
};

} // namespace OskanTest
