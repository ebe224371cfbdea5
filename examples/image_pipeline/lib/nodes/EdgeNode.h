#pragma once

#include "connectors/ImageConnectors.h"
#include "kernels/EdgeKernel.h"
#include "nodes/RowFilterNode.h"

namespace ImagePipeline {

// The Sobel edge magnitude of the image on input "source", per channel (EdgeKernel), in slices
// of rows.
class EdgeNode : public RowFilterNode
{
public:
    EdgeNode();

protected:
    void prepare(cv::Mat& result) override;
    void processRows(cv::Mat& result, int begin, int end) override;

private:
    ImageInput source_;
    EdgeKernel kernel_;
};

} // namespace ImagePipeline
