#include "nodes/ImageNodeTypes.h"

#include "nodes/BlendNode.h"
#include "nodes/GaussianBlurNode.h"
#include "nodes/ImageSourceNode.h"
#include "nodes/PngSinkNode.h"
#include "nodes/SobelNode.h"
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
    return new NodeClass();
}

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

void ImageNodeTypes::registerAll(Oskan::DataFlow::NodeLibrarian& librarian)
{
    registerType<ImageSourceNode>(librarian, "ImageSource", 1, "reads PNG, PGM or PPM, or draws the built-in image",
                                  kSource);
    registerType<GaussianBlurNode>(librarian, "GaussianBlur", 2, "separable Gaussian blur in slices of rows", kBlur);
    registerType<SobelNode>(librarian, "SobelEdges", 1, "Sobel edge magnitude in slices of rows", kEdges);
    registerType<ThresholdNode>(librarian, "Threshold", 1, "binarises samples at a level", kThreshold);
    registerType<BlendNode>(librarian, "Blend", 1, "weighted mix of two images", kBlend);
    registerType<PngSinkNode>(librarian, "PngSink", 1, "writes a PNG file", kPngSink);
}

} // namespace ImagePipeline
