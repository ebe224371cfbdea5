#pragma once

#include <atomic>
#include <csignal>
#include <thread>

namespace Oskan {
namespace DataFlow {
class Controller;
}
} // namespace Oskan

namespace ImagePipeline {

// Cancels a controller's run when the user presses Ctrl-C (SIGINT), synchronous runs included,
// within the node being processed: its slices that have not started do not start. A thread of
// its own waits for the signal (sigwait) and calls Controller::cancelProcess, which a signal
// handler could not do: a handler may call only async-signal-safe functions.
//
// sigwait receives the signal only while every thread of the process blocks it, so SIGINT must
// be blocked before any other thread starts: main calls blockInterrupts first, and the threads
// started later (the scheduler's among them) inherit the blocked signal.
class InterruptWatcher
{
public:
    // Blocks SIGINT in the calling thread, and so in the threads it starts from now on.
    static void blockInterrupts();

    explicit InterruptWatcher(Oskan::DataFlow::Controller& controller);
    // Stops the waiting thread; a Ctrl-C after that is left blocked.
    ~InterruptWatcher();
    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

    // True once Ctrl-C was pressed while the watcher existed.
    bool raised() const { return raised_.load(); }

private:
    void watch();

    Oskan::DataFlow::Controller& controller_;
    std::atomic<bool> raised_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace ImagePipeline
