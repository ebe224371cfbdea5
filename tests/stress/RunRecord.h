#pragma once

#include "support/TestConnectors.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace OskanTest {

// What the nodes and the controller of one graph report while it is processed, from whatever
// thread they run on: faults found on the way, the exceptions thrown, the order of processing,
// and the counts the host checks after waiting.
class RunRecord
{
public:
    void recordViolation(const std::string& violation) { violations_.record(violation); }
    std::vector<std::string> violations() const { return violations_.entries(); }

    // An exception a node throws; `foreign` for one that is not an ExceptionBase.
    void recordThrow(const std::string& text, bool foreign);
    bool wasThrown(const std::string& text) const;
    bool foreignWasThrown() const;

    void recordProcessed(int nodeIndex);
    // The nodes processed since the last call, in the order they were processed.
    std::vector<int> takeProcessingOrder();

    // Host cancellations and failing slices: events that cancel the controller's group.
    std::atomic<unsigned> disturbances{0};
    // `disturbances` when a wait last returned true, which leaves the group not cancelled.
    std::atomic<unsigned> cleanMark{0};
    std::atomic<int> framesRun{0};
    std::atomic<int> completions{0};
    // Mirrors the controller's single-thread mode, which changes only while nothing runs.
    std::atomic<bool> singleThread{false};

private:
    CallLog violations_;
    mutable std::mutex mutex_;
    std::set<std::string> thrown_;
    bool foreignThrown_ = false;
    std::vector<int> order_;
};

} // namespace OskanTest
