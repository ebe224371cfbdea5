#pragma once

#include "stress/RunRecord.h"
#include "support/TestConnectors.h"

#include <oskan/data_flow/nodes/Node.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OskanTest {

// How a stress node fails, if it does.
enum class Failure
{
    eNone,
    eProcess,        // internalProcess throws a ParameterException
    eProcessForeign, // internalProcess throws a std::runtime_error
    eSlice,          // the slice holding failingIndex throws a ParameterException
    eSliceForeign    // the slice holding failingIndex throws a std::runtime_error
};

// What a stress node does when it is processed. Changed only while no walk runs.
struct Behaviour
{
    bool sliced = false; // internalProcess calls processSlices
    std::uint64_t unitsPerIndex = 1;
    std::uint64_t indexCount = 0;
    Failure failure = Failure::eNone;
    std::uint64_t failingIndex = 0;
    bool vetoed = false; // the veto callback refuses this node
};

// A node of a random graph. It owns its connectors, one output per consumer (links are one to
// one), and checks while it is processed what must hold whichever walk processes it: it is
// processed once between flushes, under its processing flag, after all its producers, and a
// loop over its slices hands out disjoint pieces that cover the range unless the controller's
// group was cancelled. Faults go to the graph's RunRecord.
class StressNode : public Oskan::DataFlow::Node
{
public:
    StressNode(const std::string& name, int index, RunRecord& record);

    int index() const { return index_; }
    // Adds an input linked to `producerOutput`.
    TestInput& addLinkedInput(TestOutput& producerOutput);
    TestOutput& addOutputConnector();
    TestInput& in(std::size_t i) { return *inputs_.at(i); }
    TestOutput& out(std::size_t i) { return *outputs_.at(i); }
    StressNode& producer(std::size_t input);

    // Whether a slice of this node's range throws with the present behaviour.
    bool slicesFail() const;
    bool processedSinceFlush() const { return processedSinceFlush_.load() > 0; }
    // An exception left internalProcess since the last flush (the processing flag stays set).
    bool threwSinceFlush() const { return threw_.load(); }
    std::string failureText() const;

    void flush() override;
    BlockedRange rangeToProcess() const override;
    void processSlice(std::size_t begin, std::size_t end) override;

    Behaviour behaviour;

protected:
    void internalProcess() override;

private:
    void checkStartOfProcessing();
    void runSlices();
    void checkPieces(unsigned disturbancesBefore);
    [[noreturn]] void fail(bool foreign);

    int index_;
    RunRecord& record_;
    std::vector<std::unique_ptr<TestInput>> inputs_;
    std::vector<std::unique_ptr<TestOutput>> outputs_;
    std::atomic<int> processedSinceFlush_{0};
    std::atomic<int> completedSinceFlush_{0};
    std::atomic<bool> threw_{false};
    // How often each index of the present loop was handed out, and the pieces handed out.
    std::unique_ptr<std::atomic<int>[]> coverage_;
    std::atomic<int> pieces_{0};
    int payload_ = 0;
};

} // namespace OskanTest
