#pragma once

#include "stress/StressGraph.h"

#include <string>
#include <utility>
#include <vector>

namespace OskanTest {

// What one synchronous run of a stress graph must do when nothing else runs on its controller:
// a model of the walk from the sink (readiness, depth-first producers in input order, the
// status check before each input, the veto, failures in processing and in slices, the
// cancellation group), started from the graph's present data and processing flags.
class WalkModel
{
public:
    struct Settings
    {
        bool singleThread = false;
        bool groupCancelled = false;
        bool vetoActive = false;
        // Whether the controller holds a stored exception when the run begins.
        bool exceptionStored = false;
    };

    struct Outcome
    {
        std::vector<int> order;
        // The exception that leaves process(); empty text for none.
        std::string thrown;
        bool thrownForeign = false;
        // The exception a failing slice stores in the controller; empty text for none.
        std::string stored;
        bool storedForeign = false;
        bool groupCancelled = false;
    };

    WalkModel(const StressGraph& graph, Settings settings);

    Outcome run();
    // Where the graph's data and processing flags differ from the model's after the run, or "".
    std::string stateDifference(const StressGraph& graph) const;

private:
    struct Escape
    {};

    bool ready(int node) const;
    void visit(int node);
    void processNode(int node);
    void runSlices(const StressNode& node);
    [[noreturn]] void escape(const StressNode& node, bool foreign);

    const StressGraph& graph_;
    Settings settings_;
    Outcome outcome_;
    bool running_ = false;
    // For every node: for each input the producer and its output index.
    std::vector<std::vector<std::pair<int, std::size_t>>> producers_;
    std::vector<std::vector<bool>> hasData_;
    std::vector<bool> processing_;
};

} // namespace OskanTest
