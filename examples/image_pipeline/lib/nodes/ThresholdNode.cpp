#include "nodes/ThresholdNode.h"

#include "filters/ThresholdFilter.h"

namespace ImagePipeline {

ThresholdNode::ThresholdNode()
    : RowFilterNode("threshold", 1), source_("source", this),
      level_("level", "smallest sample that counts as an edge", 64, 0, 255)
{
    addInput(&source_);
    registerParameter(&level_);
}

void ThresholdNode::prepare(Image& result)
{
    result.reshapeLike(source_.image());
}

void ThresholdNode::processRows(std::size_t, Image& result, std::size_t begin, std::size_t end)
{
    ThresholdFilter::rows(source_.image(), result, level_.value(), begin, end);
}

} // namespace ImagePipeline
