#pragma once

#include "connectors/ImageConnectors.h"
#include "kernels/BlendKernel.h"
#include "nodes/RowFilterNode.h"
#include "nodes/NodeParameters.h"

namespace ImagePipeline {

// Mixes the images on inputs "base" and "overlay", which must have one size and type, with
// cv::addWeighted: base * (1 - weight) + overlay * weight, parameter "weight" from 0 to 1; in
// slices of rows.
class BlendNode : public RowFilterNode
{
public:
    BlendNode();

    RealParameter& weight() { return weight_; }

protected:
    void prepare(cv::Mat& result) override;
    void processRows(cv::Mat& result, int begin, int end) override;

private:
    ImageInput base_;
    ImageInput overlay_;
    RealParameter weight_;
    BlendKernel kernel_;
};

} // namespace ImagePipeline
