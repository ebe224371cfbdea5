#pragma once

#include "HostInput.h"
#include "HostOutput.h"

#include <oskan/data_flow/nodes/Node.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace OskanBench {

// A node laid out as most hosts write one: each connector is a heap object of its own, held in
// a vector of unique pointers. Its work (HostWork) reads the producers' values through its
// inputs and points every output at its accumulator.
class HostNode : public Oskan::DataFlow::Node
{
public:
    HostNode(std::size_t index, std::size_t inputCount, std::size_t outputCount);

    HostInput& inputAt(std::size_t index) { return *inputs_[index]; }
    HostOutput& outputAt(std::size_t index) { return *outputs_[index]; }
    std::uint64_t accumulator() const { return accumulator_; }

    // The node's own work, without any call of the framework's protocol.
    void work();
    // Sets a null data pointer on every output.
    void clearOutputs();

protected:
    void internalProcess() override;

private:
    std::vector<std::unique_ptr<HostInput>> inputs_;
    std::vector<std::unique_ptr<HostOutput>> outputs_;
    std::uint64_t seed_;
    std::uint64_t accumulator_;
};

} // namespace OskanBench
