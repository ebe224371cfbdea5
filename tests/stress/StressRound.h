#pragma once

#include "stress/RunRecord.h"
#include "stress/StressController.h"
#include "stress/StressGraph.h"
#include "stress/WalkModel.h"
#include "support/StepWatchdog.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>

namespace OskanTest {

// Figures of one or more rounds, for the report at the end of a run.
struct StressFigures
{
    std::size_t operations = 0;
    std::size_t framesRun = 0;
    // Synchronous runs on an otherwise idle controller, compared step by step with the model.
    std::size_t modelledRuns = 0;

    StressFigures& operator+=(const StressFigures& other);
};

// One round of the stress test: two controllers, each with a random graph of its own, and a
// random sequence of process, processAsync, cancelProcess, stop, wait (patient and brief),
// flushGraph, setting changes and relinking, all chosen from one seed. After every step the
// links and the nodes' own checks are inspected; after every wait the frame and completion
// counts, processing flags and stored exception; a synchronous run on a controller without
// frames must match the walk model exactly. Faults are reported through GoogleTest.
class StressRound
{
public:
    StressRound(std::uint64_t seed, StepWatchdog& watchdog);
    ~StressRound();
    StressRound(const StressRound&) = delete;
    StressRound& operator=(const StressRound&) = delete;

    // Runs the operations, then waits for or destroys both controllers and the graphs.
    void run();
    const StressFigures& figures() const { return figures_; }

private:
    struct Side
    {
        Side(std::mt19937_64& random, const std::string& prefix);

        RunRecord record;
        StressGraph graph;
        std::unique_ptr<StressController> controller;
        std::string name;
        int asyncSinceWait = 0;
        int framesRunAtWait = 0;
        bool groupCancelled = false;
        bool vetoActive = false;
        bool singleThread = false;
    };

    struct Operation
    {
        int weight;
        void (StressRound::*run)(Side& side);
        const char* name;
    };

    struct Thrown
    {
        std::string text;
        bool foreign = false;
    };

    static const std::array<Operation, 9> kOperations;

    void step(std::size_t index);
    void process(Side& side);
    void processWithModel(Side& side);
    void processBesideFrames(Side& side);
    void processAsync(Side& side);
    void cancel(Side& side);
    void stop(Side& side);
    void waitPatiently(Side& side);
    void waitBriefly(Side& side);
    void flush(Side& side);
    void changeSetting(Side& side);
    void rewire(Side& side);
    void toggleVeto(Side& side);
    void makeIdle(Side& side);
    void afterWait(Side& side);
    void checkStoredWasThrown(const Side& side);
    bool checkSides();
    std::string trail() const;
    void finish(Side& side);
    Side& other(const Side& side);
    static Thrown runProcess(Oskan::DataFlow::Controller& controller);
    static bool isIdle(const Side& side) { return side.asyncSinceWait == 0; }

    std::uint64_t seed_;
    std::mt19937_64 random_;
    StepWatchdog& watchdog_;
    std::array<std::unique_ptr<Side>, 2> sides_;
    // The last steps, for failure messages.
    std::deque<std::string> trail_;
    StressFigures figures_;
};

} // namespace OskanTest
