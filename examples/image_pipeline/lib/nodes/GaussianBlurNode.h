#pragma once

#include "connectors/ImageConnectors.h"
#include "kernels/GaussianBlurKernel.h"
#include "nodes/RowFilterNode.h"
#include "nodes/NodeParameters.h"

namespace ImagePipeline {

// [guide:blur-node]
// Blurs the image on input "source" with cv::GaussianBlur of parameter "sigma" (0 to 50
// pixels), in slices of rows.
class GaussianBlurNode : public RowFilterNode
{
public:
    static constexpr double kLargestSigma = 50.0;

    GaussianBlurNode();

    RealParameter& sigma() { return sigma_; }

protected:
    void prepare(cv::Mat& result) override;
    void processRows(cv::Mat& result, int begin, int end) override;
    std::uint64_t workPerRow() const override;

private:
    ImageInput source_;
    RealParameter sigma_;
    GaussianBlurKernel kernel_;
};
// [guide:end]

} // namespace ImagePipeline
