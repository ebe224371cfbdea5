#pragma once

#include "connectors/ImageConnectors.h"
#include "kernels/ThresholdKernel.h"
#include "nodes/RowFilterNode.h"
#include "nodes/NodeParameters.h"

namespace ImagePipeline {

// Binarises the image on input "source" with cv::threshold: 255 where a sample is above
// parameter "level" (0 to 255), else 0; in slices of rows.
class ThresholdNode : public RowFilterNode
{
public:
    ThresholdNode();

    IntegerParameter& level() { return level_; }

protected:
    void prepare(cv::Mat& result) override;
    void processRows(cv::Mat& result, int begin, int end) override;

private:
    ImageInput source_;
    IntegerParameter level_;
    ThresholdKernel kernel_;
};

} // namespace ImagePipeline
