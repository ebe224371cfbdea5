#pragma once

#include "connectors/ImageConnectors.h"
#include "nodes/ImageNode.h"

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <cstdint>

namespace ImagePipeline {

// A node that computes one output image with an OpenCV operation, in slices of rows: the
// controller's processSlices shares the rows among the scheduler's threads, and each slice
// computes its rows with the operation's band form (RowBand), which equals the whole-image call
// bit for bit. The result is offered on the output "result" only if the run is still going
// when the slices end: after a cancellation or a failed slice the output stays empty and the
// consumers are not processed.
class RowFilterNode : public ImageNode
{
public:
    explicit RowFilterNode(const Oskan::DataFlow::String& name);

    BlockedRange rangeToProcess() const override;
    void processSlice(std::size_t begin, std::size_t end) override;

    const cv::Mat& result() const { return result_; }

protected:
    void internalProcess() override;

    // Checks the inputs and gives `result` its size and type (cv::Mat::create, which keeps the
    // pixels of the last run when they fit).
    virtual void prepare(cv::Mat& result) = 0;
    // Computes rows begin .. end of `result`; called concurrently for disjoint rows.
    virtual void processRows(cv::Mat& result, int begin, int end) = 0;
    // The work of one row, in the units of BlockedRange::unitsPerIndex: by default its samples.
    virtual std::uint64_t workPerRow() const;

private:
    bool runIsGoing() const;

    ImageOutput output_;
    cv::Mat result_;
};

} // namespace ImagePipeline
