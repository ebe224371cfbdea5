#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace OskanTest {

// Ends the process with a message naming the last step when no step begins for `limit`, so
// that a hang (a wait that never returns, a deadlock) still reports its seed instead of being
// killed silently by the test driver.
class StepWatchdog
{
public:
    explicit StepWatchdog(std::chrono::seconds limit);
    ~StepWatchdog();
    StepWatchdog(const StepWatchdog&) = delete;
    StepWatchdog& operator=(const StepWatchdog&) = delete;

    void beginStep(const std::string& description);

private:
    void watch();

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string step_;
    std::chrono::steady_clock::time_point stepStart_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace OskanTest
