/*
 * Computes edge magnitudes in ranges of rows: prepare shapes the result like the source, and
 * processRows passes each range to SobelFilter.
 */
#include "nodes/SobelNode.h"

#include "filters/SobelFilter.h"

namespace ImagePipeline {

SobelNode::SobelNode() : RowFilterNode("edges", 1), source_("source", this)
{
    addInput(&source_);
}

void SobelNode::prepare(Image& result)
{
    result.reshapeLike(source_.image());
}

// The first argument is ignored.
void SobelNode::processRows(std::size_t, Image& result, std::size_t begin, std::size_t end)
{
    SobelFilter::magnitudeRows(source_.image(), result, begin, end);
}

} // namespace ImagePipeline
