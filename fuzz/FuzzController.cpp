/*
 * Lets code that runs inside a controller's walk ask which controller, frame state and walk number
 * it belongs to. process and processFrameFunction put a scope object on the stack around the base
 * class's work; it fills a thread-local record that the static queries read.
 */
#include "FuzzController.h"

namespace OskanFuzz {

namespace {

std::atomic<std::uint64_t> gWalks{0};

struct WalkOnThread
{
    FuzzController* controller = nullptr;
    bool frame = false;
    std::uint64_t walk = 0;
};

thread_local WalkOnThread tWalk;

// Marks the calling thread as running a new walk of `controller` for its lifetime.
class WalkScope
{
public:
    // The enclosing record is saved so that walks can nest on one thread; it comes back when the
    // inner walk ends, even by an exception.
    WalkScope(FuzzController& controller, bool frame) : outer_(tWalk)
    {
        // Incrementing first makes the first walk number 1, which leaves 0 for threads outside a
        // walk.
        tWalk = WalkOnThread{&controller, frame, ++gWalks};
    }
    ~WalkScope() { tWalk = outer_; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    WalkOnThread outer_;
};

} // namespace

FuzzController::FuzzController(FuzzShared& shared) : shared_(&shared) {}

// A copy shares the other's FuzzShared but starts with its own counts at 0 and both flags false.
FuzzController::FuzzController(const FuzzController& other) : Controller(other), shared_(other.shared_) {}

FuzzController& FuzzController::operator=(const FuzzController& other)
{
    Controller::operator=(other);
    shared_ = other.shared_;
    return *this;
}

void FuzzController::process()
{
    WalkScope scope(*this, false);
    Controller::process();
}

void FuzzController::processFrameFunction()
{
    ++frames_;
    WalkScope scope(*this, true);
    Controller::processFrameFunction();
}

void FuzzController::sleep(double seconds)
{
    ++sleeps_;
    // Opened before the base class sleeps, so threads held at the gate can proceed during the
    // sleep.
    if (opensGateOnSleep)
        shared_->gate.open();
    Controller::sleep(seconds);
}

FuzzController* FuzzController::running()
{
    return tWalk.controller;
}

bool FuzzController::inFrame()
{
    return tWalk.frame;
}

std::uint64_t FuzzController::currentWalk()
{
    return tWalk.walk;
}

} // namespace OskanFuzz
