#pragma once

#include "FuzzShared.h"

#include <oskan/data_flow/controllers/Controller.h>

#include <atomic>
#include <cstdint>

namespace OskanFuzz {

// The fuzzer's controller. It tells the nodes which controller's walk they are processed in (a
// sliced node runs its slices on that controller), numbers every walk, counts its frames and
// sleeps, and can open the shared gate when it sleeps (a host that pumps events while it polls).
class FuzzController : public Oskan::DataFlow::Controller
{
public:
    explicit FuzzController(FuzzShared& shared);
    FuzzController(const FuzzController& other);
    FuzzController& operator=(const FuzzController& other);

    void process() override;
    void processFrameFunction() override;
    void sleep(double seconds) override;
    using Controller::resetIfCancelled;

    // The controller whose walk runs on the calling thread, null outside every walk.
    static FuzzController* running();
    // True while the calling thread runs a frame.
    static bool inFrame();
    // The number of the walk that runs on the calling thread, 0 outside every walk.
    static std::uint64_t currentWalk();

    int framesRun() const { return frames_.load(); }
    int sleeps() const { return sleeps_.load(); }

    bool opensGateOnSleep = false;
    // Set when a wait's flush after a cancellation failed: the group must stay cancelled until a
    // later wait flushes the graph.
    bool flushFailed = false;

private:
    FuzzShared* shared_;
    std::atomic<int> frames_{0};
    std::atomic<int> sleeps_{0};
};

} // namespace OskanFuzz
