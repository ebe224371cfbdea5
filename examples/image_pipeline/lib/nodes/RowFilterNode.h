#pragma once

#include "connectors/ImageOutputConnector.h"
#include "image/Image.h"
#include "nodes/ImageNode.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ImagePipeline {

// A node that computes one output image row by row, in one or more passes over all rows. Each
// pass runs as slices of rows through the controller's processSlices, so the rows of a pass are
// shared among the scheduler's threads; a pass starts when the previous one has finished. The
// result is offered on the output "result" only if the run is still going when the last pass
// ends: after a cancellation or a failed slice the output stays empty and the consumers are not
// processed.
class RowFilterNode : public ImageNode
{
public:
    RowFilterNode(const Oskan::DataFlow::String& name, std::size_t passCount);

    BlockedRange rangeToProcess() const override;
    void processSlice(std::size_t begin, std::size_t end) override;

    const Image& result() const { return result_; }

protected:
    void internalProcess() override;

    // Sizes `result` (and whatever else the passes need) from the inputs' images.
    virtual void prepare(Image& result) = 0;
    // Computes rows begin .. end of `result` in pass `pass`; called concurrently for disjoint rows.
    virtual void processRows(std::size_t pass, Image& result, std::size_t begin, std::size_t end) = 0;
    // The work of one row, in the units of BlockedRange::unitsPerIndex.
    virtual std::uint64_t workPerRow() const;

private:
    void runPass(std::size_t pass);
    bool runIsGoing() const;

    ImageOutputConnector output_;
    Image result_;
    std::size_t passCount_;
    std::atomic<std::size_t> pass_{0};
};

} // namespace ImagePipeline
