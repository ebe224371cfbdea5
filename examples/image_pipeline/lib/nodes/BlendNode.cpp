#include "nodes/BlendNode.h"

#include "filters/BlendFilter.h"
#include "pipeline/PipelineError.h"

namespace ImagePipeline {

namespace {

std::string shapeText(const Image& image)
{
    return std::to_string(image.width()) + "x" + std::to_string(image.height()) + "x" +
           std::to_string(image.channels());
}

} // namespace

BlendNode::BlendNode()
    : RowFilterNode("blend", 1), base_("base", this), overlay_("overlay", this),
      weight_("weight", "share of the overlay in the result", 0.5, 0.0, 1.0)
{
    addInput(&base_);
    addInput(&overlay_);
    registerParameter(&weight_);
}

void BlendNode::prepare(Image& result)
{
    const Image& base = base_.image();
    const Image& overlay = overlay_.image();
    if (!base.hasShapeOf(overlay))
        throw PipelineError(std::string(debugId().c_str()) + ": inputs differ in shape (" + shapeText(base) + " and " +
                            shapeText(overlay) + ")");
    result.reshapeLike(base);
}

void BlendNode::processRows(std::size_t, Image& result, std::size_t begin, std::size_t end)
{
    BlendFilter::rows(base_.image(), overlay_.image(), result, weight_.value(), begin, end);
}

} // namespace ImagePipeline
