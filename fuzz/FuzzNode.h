#pragma once

#include "FuzzShared.h"

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/nodes/Node.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace OskanFuzz {

class FuzzController;

// A node of the fuzzer's pool. It owns its connectors, which carry int or float data, may
// work in slices (on the controller whose walk processes it) and fail on request, and checks
// while it is processed that the walk only processes it when it is ready, under its processing
// flag, once per walk, and that a lone walk asks isReady no more than the walk's steps need.
class FuzzNode : public Oskan::DataFlow::Node
{
public:
    FuzzNode(const Oskan::DataFlow::String& name, FuzzShared& shared);

    void addTypedInput(bool floating);
    void addTypedOutput(bool floating);
    // A copy of input `index` (with its one-sided link), owned by the caller.
    std::unique_ptr<Oskan::DataFlow::InputConnector> copyOfInput(std::size_t index) const;

    bool isReady() const override;
    void flush() override;
    BlockedRange rangeToProcess() const override;
    void processSlice(std::size_t begin, std::size_t end) override;

    // Forgets which controller last left this node's slices incomplete.
    void clearIncomplete() { incompleteIn_ = nullptr; }
    // The controller whose loop last left part of the range undone (a slice skipped or failed).
    const FuzzController* incompleteIn() const { return incompleteIn_.load(); }
    int flushes() const { return flushes_.load(); }

    static const char* const kFailureText;
    static const char* const kFlushFailureText;

    bool sliced = false;
    std::uint64_t indexCount = 0;
    std::uint64_t unitsPerIndex = 1;
    bool failsInProcess = false;
    bool failsInSlice = false;
    // Failures are std::runtime_error rather than a ParameterException.
    bool failsForeign = false;
    // Processing waits at the shared gate first.
    bool held = false;
    // flush throws a ParameterException with kFlushFailureText.
    bool failsInFlush = false;
    // In a frame, processing calls wait on the frame's own controller first, which must refuse.
    bool waitsInOwnFrame = false;

protected:
    void internalProcess() override;

private:
    void checkReady() const;
    void processSlices();
    void waitInOwnFrame();
    [[noreturn]] void failNow() const;

    FuzzShared& shared_;
    std::uint64_t lastWalk_ = 0;
    // The walk in which isReady last answered true and the node was not processed since.
    mutable std::atomic<std::uint64_t> readyAnswered_{0};
    std::atomic<std::uint64_t> covered_{0};
    std::atomic<const FuzzController*> incompleteIn_{nullptr};
    std::atomic<int> flushes_{0};
    std::vector<std::unique_ptr<Oskan::DataFlow::InputConnector>> inputs_;
    std::vector<std::unique_ptr<Oskan::DataFlow::OutputConnector>> outputs_;
    int payload_ = 0;
};

} // namespace OskanFuzz
