/*
 * Computes an edge image in ranges of rows: prepare gives the result the source's size and type,
 * then processRows hands each range to the kernel.
 */
#include "nodes/EdgeNode.h"

namespace ImagePipeline {

EdgeNode::EdgeNode() : RowFilterNode("edges"), source_("source", this)
{
    addInput(&source_);
}

void EdgeNode::prepare(cv::Mat& result)
{
    const cv::Mat& source = source_.value();
    result.create(source.size(), source.type());
}

void EdgeNode::processRows(cv::Mat& result, int begin, int end)
{
    kernel_.rows(source_.value(), result, begin, end);
}

} // namespace ImagePipeline
