#pragma once

#include "kit/StageGraph.h"

#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/kit/RunController.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace OskanKitTest {

// A gate that threads wait at until it opens; it counts the threads that reached it.
class Gate
{
public:
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void waitForArrivals(int count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return arrived_ >= count; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool open_ = false;
};

// Counts the polling rounds of wait(): a waiter that sleeps until a completion makes none.
class CountingController : public Oskan::DataFlow::Kit::RunController
{
public:
    void sleep(double seconds) override
    {
        ++sleeps;
        RunController::sleep(seconds);
    }
    std::atomic<int> sleeps{0};
};

// A graph of its own under a counting controller, its blur held at a gate when asked (a walk
// processes the source, then the blur, then follows the blend's second input).
struct HeldGraph
{
    explicit HeldGraph(bool held = false)
    {
        if (held)
            graph.blur.work = [this] { gate.pass(); };
    }
    // The graph's nodes go before the controller: its frames end first.
    ~HeldGraph()
    {
        gate.open();
        controller.wait(60.0, 0.001);
    }
    HeldGraph(const HeldGraph&) = delete;
    HeldGraph& operator=(const HeldGraph&) = delete;
    CountingController controller;
    StageGraph graph{controller};
    Gate gate;
};

// Holds every thread of the shared scheduler with frames of controllers of its own.
class SchedulerThreads
{
public:
    SchedulerThreads()
    {
        const std::size_t threads = Oskan::DataFlow::internal::ControllerImpl::schedulerThreadCount();
        for (std::size_t thread = 0; thread < threads; ++thread)
        {
            holders_.push_back(std::make_unique<HeldGraph>(true));
            holders_.back()->controller.start();
            holders_.back()->gate.waitForArrivals(1);
        }
    }
    ~SchedulerThreads()
    {
        for (auto& holder : holders_)
            holder->gate.open();
        for (auto& holder : holders_)
            holder->controller.lastRun().wait();
    }

private:
    std::vector<std::unique_ptr<HeldGraph>> holders_;
};
} // namespace OskanKitTest
