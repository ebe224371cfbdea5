#pragma once

#include "async/AsyncTestSupport.h"
#include "controllers/ControllerTestGraph.h"
#include "support/LibraryTest.h"
#include "support/StepWatchdog.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

namespace OskanTest {

// Runs each test with a fresh shared scheduler of the thread count given as the parameter (the
// cap raised to it where it is above 2), and turns a hang into a failure that names the step: the watchdog ends the process.
class ThreadCountTest : public LibraryTest, public testing::WithParamInterface<std::size_t>
{
protected:
    void SetUp() override
    {
        savedSetting_ = Controller::getNumberOfThreads();
        savedCap_ = Controller::getMaximumThreads();
        Controller::setMaximumThreads(std::max<std::size_t>(savedCap_, GetParam()));
        Controller::setNumberOfThreads(GetParam());
        Oskan::DataFlow::internal::ControllerImpl::terminateScheduler();
        LibraryTest::SetUp();
        ASSERT_EQ(Oskan::DataFlow::internal::ControllerImpl::schedulerThreadCount(), GetParam());
    }
    void TearDown() override
    {
        LibraryTest::TearDown();
        Controller::setNumberOfThreads(savedSetting_);
        Controller::setMaximumThreads(savedCap_);
    }

    void step(const std::string& description) { watchdog_.beginStep(description); }

private:
    std::size_t savedSetting_ = 0;
    std::size_t savedCap_ = 2;
    StepWatchdog watchdog_{std::chrono::seconds(60)};
};

// The thread counts the scheduler suites run at: the default cap's 1 and 2, and 4 and 8 with the
// cap raised (8 also on a machine with fewer CPUs).
inline auto everyThreadCount()
{
    return testing::Values(std::size_t(1), std::size_t(2), std::size_t(4), std::size_t(8));
}

inline std::string threadCountName(const testing::TestParamInfo<std::size_t>& info)
{
    return std::to_string(info.param) + (info.param == 1 ? "Thread" : "Threads");
}

// A node whose processing runs `work` and then puts data on its output, as TestNode does, but
// whose flush can be watched and made to act.
class FlushHookNode : public TestNode
{
public:
    using TestNode::TestNode;
    void flush() override
    {
        if (onFlush)
            onFlush();
        TestNode::flush();
    }
    std::function<void()> onFlush;
};

// Holds every thread of a scheduler of `threads` threads with frames of a controller of its own
// until release() (or its destruction, which also waits for them to end).
class SchedulerHolder
{
public:
    explicit SchedulerHolder(std::size_t threads) : chain_({"Held"})
    {
        chain_.addTo(holder_);
        chain_.node(0).work = [this](TestNode&) { release_.waitOpen(); };
        for (std::size_t thread = 0; thread < threads; ++thread)
            holder_.processAsync();
        while (holder_.frames.load() < static_cast<int>(threads))
            std::this_thread::yield();
    }
    ~SchedulerHolder()
    {
        release();
        holder_.wait(60.0, 0.001);
    }
    SchedulerHolder(const SchedulerHolder&) = delete;
    SchedulerHolder& operator=(const SchedulerHolder&) = delete;

    // Lets the held frames end.
    void release() { release_.open(); }
    // How many of the holder's frames have begun.
    int framesBegun() const { return holder_.frames.load(); }
    // Waits for the holder's frames, as Controller::wait does.
    bool wait() { return holder_.wait(60.0, 0.001); }

private:
    Gate release_;
    Chain chain_;
    ProbeController holder_;
};

} // namespace OskanTest
