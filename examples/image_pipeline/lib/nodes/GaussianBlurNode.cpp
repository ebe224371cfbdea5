#include "nodes/GaussianBlurNode.h"

namespace ImagePipeline {

// [guide:blur-node-source]
GaussianBlurNode::GaussianBlurNode()
    : RowFilterNode("blur", 2), source_("source", this), sigma_("sigma", "standard deviation in pixels", 2.0, 0.0, 50.0)
{
    addInput(&source_);
    registerParameter(&sigma_);
}

void GaussianBlurNode::prepare(Image& result)
{
    blur_ = GaussianBlur(sigma_.value());
    blur_.prepare(source_.image(), result);
}

void GaussianBlurNode::processRows(std::size_t pass, Image& result, std::size_t begin, std::size_t end)
{
    if (pass == 0)
        blur_.blurRowsHorizontally(source_.image(), begin, end);
    else
        blur_.blurRowsVertically(result, begin, end);
}
// [guide:end]

std::uint64_t GaussianBlurNode::workPerRow() const
{
    return result().rowSize() * blur_.weights().size();
}

} // namespace ImagePipeline
