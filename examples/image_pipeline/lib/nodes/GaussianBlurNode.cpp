/*
 * Blurs an image in ranges of rows; prepare rebuilds the kernel from sigma first, because
 * processRows and workPerRow both read it.
 */
#include "nodes/GaussianBlurNode.h"

namespace ImagePipeline {

// [guide:blur-node-source]
GaussianBlurNode::GaussianBlurNode()
    : RowFilterNode("blur"), source_("source", this),
      sigma_("sigma", "standard deviation in pixels", 2.0, Oskan::DataFlow::Kit::between(0.0, kLargestSigma)),
      kernel_(sigma_.value())
{
    addInput(&source_);
    registerParameter(&sigma_);
}

void GaussianBlurNode::prepare(cv::Mat& result)
{
    kernel_ = GaussianBlurKernel(sigma_.value());
    const cv::Mat& source = source_.value();
    result.create(source.size(), source.type());
}

void GaussianBlurNode::processRows(cv::Mat& result, int begin, int end)
{
    kernel_.rows(source_.value(), result, begin, end);
}
// [guide:end]

std::uint64_t GaussianBlurNode::workPerRow() const
{
    // Scales the base estimate by the kernel size: 640 columns of 3 channels with a size of 13
    // give 24960 units.
    return RowFilterNode::workPerRow() * std::uint64_t(kernel_.size());
}

} // namespace ImagePipeline
