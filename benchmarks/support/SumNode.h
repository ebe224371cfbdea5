#pragma once

#include "ValueInput.h"
#include "ValueOutput.h"

#include <oskan/data_flow/nodes/Node.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace OskanBench {

// A trivial node: its output is one plus the sum of its inputs.
class SumNode : public Oskan::DataFlow::Node
{
public:
    explicit SumNode(std::size_t inputCount);

    ValueInput& inputAt(std::size_t index) { return *inputs_[index]; }
    ValueOutput& result() { return output_; }

protected:
    void internalProcess() override;

private:
    std::vector<std::unique_ptr<ValueInput>> inputs_;
    ValueOutput output_;
};

} // namespace OskanBench
