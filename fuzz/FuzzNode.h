#pragma once

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/nodes/Node.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace OskanFuzz {

// A node of the fuzzer's pool. It owns its connectors, which carry int or float data, may
// work in slices and fail on request, and checks while it is processed that the walk only
// processes it when it is ready, under its processing flag, and once per walk.
class FuzzNode : public Oskan::DataFlow::Node
{
public:
    // `walk` counts the walks of the fuzzer's controller; the node reads it when processed.
    FuzzNode(const Oskan::DataFlow::String& name, const std::uint64_t& walk);

    void addTypedInput(bool floating);
    void addTypedOutput(bool floating);

    BlockedRange rangeToProcess() const override;
    void processSlice(std::size_t begin, std::size_t end) override;

    static const char* const kFailureText;

    bool sliced = false;
    std::uint64_t indexCount = 0;
    std::uint64_t unitsPerIndex = 1;
    bool failsInProcess = false;
    bool failsInSlice = false;
    // Failures are std::runtime_error rather than a ParameterException.
    bool failsForeign = false;

protected:
    void internalProcess() override;

private:
    void checkReady() const;
    [[noreturn]] void failNow() const;

    const std::uint64_t& walk_;
    std::uint64_t lastWalk_ = 0;
    std::vector<std::unique_ptr<Oskan::DataFlow::InputConnector>> inputs_;
    std::vector<std::unique_ptr<Oskan::DataFlow::OutputConnector>> outputs_;
    int payload_ = 0;
};

} // namespace OskanFuzz
