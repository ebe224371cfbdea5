/*
 * Gives a librarian one factory function and one descriptive record for each node class, so that
 * nodes can be created by client identifier. registerAll names the classes, and registerType pairs
 * each with its own instance of createNode.
 */
#include "nodes/ImageNodeTypes.h"

#include "nodes/BlendNode.h"
#include "nodes/GaussianBlurNode.h"
#include "nodes/EdgeNode.h"
#include "nodes/ImageSinkNode.h"
#include "nodes/ImageSourceNode.h"
#include "nodes/ThresholdNode.h"

#include <oskan/core/Allocation.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>

namespace ImagePipeline {

namespace {

using Oskan::DataFlow::Node;
using Oskan::DataFlow::NodeTargetType;

// [guide:register]
template <class NodeClass>
Node* createNode(NodeTargetType)
{
    // The target is ignored, so a class yields the same kind of node for any of them. The node is
    // handed out as a raw pointer, and whoever receives it has to take ownership.
    return new NodeClass();
}

// NodeClass needs a default constructor and must convert to Node, since createNode builds it
// without arguments.
template <class NodeClass>
void registerType(Oskan::DataFlow::NodeLibrarian& librarian, const char* name, unsigned version,
                  const char* description, const char* clientID)
{
    // The librarian owns and releases the record, so it comes from the core allocation.
    librarian.add(&createNode<NodeClass>,
                  OSKAN_NEW Oskan::DataFlow::NodeMetaData(name, ImageNodeTypes::kNameSpace, ImageNodeTypes::kVendor,
                                                          version, description, clientID));
}
// [guide:end]

} // namespace

// Identifier and class must stay paired as Pipeline expects: it casts the node made for kBlur to
// GaussianBlurNode and throws if that fails.
void ImageNodeTypes::registerAll(Oskan::DataFlow::NodeLibrarian& librarian)
{
    registerType<ImageSourceNode>(librarian, "ImageSource", 2,
                                  "reads PNG, JPEG, TIFF, BMP, WebP or PNM, or draws the built-in image", kSource);
    registerType<GaussianBlurNode>(librarian, "GaussianBlur", 3, "cv::GaussianBlur in slices of rows", kBlur);
    registerType<EdgeNode>(librarian, "SobelEdges", 2, "Sobel edge magnitude in slices of rows", kEdges);
    registerType<ThresholdNode>(librarian, "Threshold", 2, "cv::threshold in slices of rows", kThreshold);
    registerType<BlendNode>(librarian, "Blend", 2, "cv::addWeighted in slices of rows", kBlend);
    registerType<ImageSinkNode>(librarian, "ImageSink", 1, "writes an image file in the format of its name", kSink);
}

} // namespace ImagePipeline
