#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace Oskan {
namespace DataFlow {
class Controller;
} // namespace DataFlow
} // namespace Oskan

namespace ImagePipeline {

// Cancels a controller's run when the user presses Ctrl-C (SIGINT) or the process is asked to
// end (SIGTERM), synchronous runs included, within the node being processed: its slices that
// have not started do not start. A thread of its own waits for the signals (sigwait) and calls
// Controller::cancelProcess, which a signal handler could not do: a handler may call only
// async-signal-safe functions.
//
// sigwait receives a signal only while every thread of the process blocks it, so both must be
// blocked before any other thread starts: main calls blockInterrupts first, and the threads
// started later (the scheduler's among them) inherit the blocked signals. A signal that comes
// when no watcher exists stays pending; pendingSignal tells it.
class InterruptWatcher
{
public:
    // Blocks SIGINT and SIGTERM in the calling thread, and so in the threads it starts from now on.
    static void blockInterrupts();
    // The blocked signal waiting for the process (SIGINT or SIGTERM), 0 for none.
    static int pendingSignal();

    explicit InterruptWatcher(Oskan::DataFlow::Controller& controller);
    // Calls `onSignal` on its own thread at each signal instead, for a host that runs several
    // controllers and cancels them itself.
    explicit InterruptWatcher(std::function<void()> onSignal);
    // Stops the waiting thread; a Ctrl-C after that is left blocked.
    ~InterruptWatcher();
    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

    // True once SIGINT or SIGTERM came while the watcher existed.
    bool raised() const { return signal_.load() != 0; }
    // The first of them that came, 0 for none.
    int signal() const { return signal_.load(); }

private:
    void watch();

    std::function<void()> onSignal_;
    std::atomic<int> signal_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace ImagePipeline
