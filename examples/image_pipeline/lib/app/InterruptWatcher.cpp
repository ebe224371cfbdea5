/*
 * Waits for SIGINT on a thread of its own and turns it into a flag and a cancelled run.
 */
#include "app/InterruptWatcher.h"

#include <oskan/data_flow/controllers/Controller.h>

#include <pthread.h>

namespace ImagePipeline {

namespace {

sigset_t interruptSignal()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    return signals;
}

} // namespace

void InterruptWatcher::blockInterrupts()
{
    const sigset_t signals = interruptSignal();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

// [guide:signal]
InterruptWatcher::InterruptWatcher(Oskan::DataFlow::Controller& controller) : controller_(controller)
{
    // Comes before the thread starts, so that the thread inherits the blocked signal.
    blockInterrupts();
    thread_ = std::thread(&InterruptWatcher::watch, this);
}

InterruptWatcher::~InterruptWatcher()
{
    // Set before the signal is sent; otherwise watch would take the wake-up for a Ctrl-C and
    // cancel.
    stopping_.store(true);
    pthread_kill(thread_.native_handle(), SIGINT); // wakes the waiting thread
    thread_.join();
}

void InterruptWatcher::watch()
{
    const sigset_t signals = interruptSignal();
    int signal = 0;
    while (sigwait(&signals, &signal) == 0 && !stopping_.load())
    {
        // Raised before cancelling, so a run that returns because of the cancel finds the flag
        // set.
        raised_.store(true);
        controller_.cancelProcess(); // may be called from any thread
    }
}
// [guide:end]

} // namespace ImagePipeline
