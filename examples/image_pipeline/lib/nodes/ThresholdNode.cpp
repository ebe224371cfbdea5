/*
 * Turns an image into two values in ranges of rows, with a kernel that prepare rebuilds before the
 * slices start.
 */
#include "nodes/ThresholdNode.h"

namespace ImagePipeline {

ThresholdNode::ThresholdNode()
    : RowFilterNode("threshold"), source_("source", this),
      level_("level", "samples above it count as edges", 64, Oskan::DataFlow::Kit::between(0, 255)), kernel_(level_.value())
{
    addInput(&source_);
    registerParameter(&level_);
}

void ThresholdNode::prepare(cv::Mat& result)
{
    // One level holds for the whole run; at 64, a sample of 64 gives 0 and one of 65 gives 255.
    kernel_ = ThresholdKernel(level_.value());
    const cv::Mat& source = source_.value();
    result.create(source.size(), source.type());
}

void ThresholdNode::processRows(cv::Mat& result, int begin, int end)
{
    kernel_.rows(source_.value(), result, begin, end);
}

} // namespace ImagePipeline
