/*
 * Turns SIGINT and SIGTERM into calls of a function on a dedicated thread. The constructor blocks
 * both signals and starts the thread; the destructor wakes and joins it. The two sides share only
 * the atomic signal number and the stop flag.
 */
#include "app/InterruptWatcher.h"

#include <oskan/data_flow/controllers/Controller.h>

#include <pthread.h>

#include <utility>

namespace ImagePipeline {

namespace {

sigset_t interruptSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

void InterruptWatcher::blockInterrupts()
{
    const sigset_t signals = interruptSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int InterruptWatcher::pendingSignal()
{
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0)
        return 0;
    // SIGINT is reported first when both are pending.
    for (const int signal : {SIGINT, SIGTERM})
        if (sigismember(&pending, signal) == 1)
            return signal;
    return 0;
}

// [guide:signal]
InterruptWatcher::InterruptWatcher(Oskan::DataFlow::Controller& controller)
    : InterruptWatcher([&controller] { controller.cancelProcess(); }) // may be called from any thread
{}

InterruptWatcher::InterruptWatcher(std::function<void()> onSignal) : onSignal_(std::move(onSignal))
{
    // Blocked before the thread starts, so that it inherits the mask sigwait needs.
    blockInterrupts();
    thread_ = std::thread(&InterruptWatcher::watch, this);
}

InterruptWatcher::~InterruptWatcher()
{
    // Set before the wake-up, or the thread would take that SIGINT for a user's, call onSignal_
    // and wait again, and the join would hang.
    stopping_.store(true);
    pthread_kill(thread_.native_handle(), SIGINT); // wakes the waiting thread
    thread_.join();
}

void InterruptWatcher::watch()
{
    const sigset_t signals = interruptSignals();
    int signal = 0;
    while (sigwait(&signals, &signal) == 0 && !stopping_.load())
    {
        int none = 0;
        // Stores only over 0, so a SIGTERM after a SIGINT leaves SIGINT recorded, yet onSignal_ is
        // called again.
        signal_.compare_exchange_strong(none, signal); // the first one counts
        onSignal_();
    }
}
// [guide:end]

} // namespace ImagePipeline
