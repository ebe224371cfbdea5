/*
 * Lets the framework blur an image in slices of rows; both images are held by reference and must
 * outlive the node.
 */
#include "BlurNode.h"

#include <oskan/data_flow/controllers/Controller.h>

namespace OskanBench {

BlurNode::BlurNode(const Image& source, Image& target) : Node("Blur"), source_(source), target_(target) {}

Oskan::DataFlow::Node::BlockedRange BlurNode::rangeToProcess() const
{
    return BlockedRange(source_.width(), source_.height());
}

void BlurNode::processSlice(std::size_t begin, std::size_t end)
{
    // A slice writes only its own rows of the target.
    boxBlurRows(source_, target_, begin, end);
}

void BlurNode::internalProcess()
{
    controller()->processSlices(this);
}

} // namespace OskanBench
