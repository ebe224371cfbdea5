#pragma once

#include "ValueInput.h"
#include "ValueOutput.h"

#include <oskan/data_flow/nodes/Node.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace OskanBench {

// A trivial node: its outputs carry one plus the sum of its inputs. The first output is a member
// of the node; a node feeding several consumers has its further outputs on the heap.
class SumNode : public Oskan::DataFlow::Node
{
public:
    explicit SumNode(std::size_t inputCount, std::size_t outputCount = 1);

    ValueInput& inputAt(std::size_t index) { return *inputs_[index]; }
    ValueOutput& outputAt(std::size_t index) { return index == 0 ? output_ : *fanOut_[index - 1]; }
    ValueOutput& result() { return output_; }

protected:
    void internalProcess() override;

private:
    std::vector<std::unique_ptr<ValueInput>> inputs_;
    ValueOutput output_;
    std::vector<std::unique_ptr<ValueOutput>> fanOut_;
};

} // namespace OskanBench
