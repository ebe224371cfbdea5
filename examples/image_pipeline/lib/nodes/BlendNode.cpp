/*
 * Mixes two images of equal shape in ranges of rows. For each run, prepare rebuilds the kernel
 * from the current weight, checks the inputs and sizes the result; processRows then only applies
 * that kernel.
 */
#include "nodes/BlendNode.h"

#include "pipeline/PipelineError.h"

namespace ImagePipeline {

namespace {

std::string shapeText(const cv::Mat& image)
{
    return std::to_string(image.cols) + "x" + std::to_string(image.rows) + "x" + std::to_string(image.channels());
}

} // namespace

BlendNode::BlendNode()
    : RowFilterNode("blend"), base_("base", this), overlay_("overlay", this),
      weight_("weight", "share of the overlay in the result", 0.5, Oskan::DataFlow::Kit::between(0.0, 1.0)), kernel_(weight_.value())
{
    addInput(&base_);
    addInput(&overlay_);
    registerParameter(&weight_);
}

void BlendNode::prepare(cv::Mat& result)
{
    // Taken once per run, so that every slice blends with the same weight.
    kernel_ = BlendKernel(weight_.value());
    const cv::Mat& base = base_.value();
    const cv::Mat& overlay = overlay_.value();
    // Stops a mismatch before any slice starts: 640x480x3 against 640x480x1 throws here.
    if (base.size() != overlay.size() || base.type() != overlay.type())
        throw PipelineError(std::string(debugId().c_str()) + ": inputs differ in shape (" + shapeText(base) + " and " +
                            shapeText(overlay) + ")");
    result.create(base.size(), base.type());
}

void BlendNode::processRows(cv::Mat& result, int begin, int end)
{
    kernel_.rows(base_.value(), overlay_.value(), result, begin, end);
}

} // namespace ImagePipeline
