#pragma once

#include "Image.h"

#include <oskan/data_flow/nodes/Node.h>

namespace OskanBench {

// Blurs `source` into `target` row by row as slices: one index per row, each standing for a
// row's pixels as units of work.
class BlurNode : public Oskan::DataFlow::Node
{
public:
    BlurNode(const Image& source, Image& target);

    BlockedRange rangeToProcess() const override;
    void processSlice(std::size_t begin, std::size_t end) override;

protected:
    void internalProcess() override;

private:
    const Image& source_;
    Image& target_;
};

} // namespace OskanBench
