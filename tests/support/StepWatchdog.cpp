/*
 * A background thread compares the time since the last beginStep with the limit and aborts once it
 * is exceeded; one mutex guards the step text, start time and stop flag.
 */
#include "support/StepWatchdog.h"

#include <cstdio>
#include <cstdlib>

namespace OskanTest {

// The thread member is declared last, so the mutex and flag that watch uses exist before it
// starts.
StepWatchdog::StepWatchdog(std::chrono::seconds limit)
    : limit_(limit), stepStart_(std::chrono::steady_clock::now()), thread_(&StepWatchdog::watch, this)
{}

StepWatchdog::~StepWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StepWatchdog::beginStep(const std::string& description)
{
    std::lock_guard<std::mutex> lock(mutex_);
    step_ = description;
    stepStart_ = std::chrono::steady_clock::now();
}

void StepWatchdog::watch()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_)
    {
        if (std::chrono::steady_clock::now() - stepStart_ > limit_)
        {
            std::fprintf(stderr, "No progress for %lld s; stuck in: %s\n", static_cast<long long>(limit_.count()),
                         step_.c_str());
            std::abort();
        }
        // Wakes each second at the latest, so a stall is noticed about a second after the limit.
        wake_.wait_for(lock, std::chrono::seconds(1));
    }
}

} // namespace OskanTest
