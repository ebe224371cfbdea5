#pragma once

namespace Oskan {
namespace DataFlow {
class NodeLibrarian;
}
} // namespace Oskan

namespace ImagePipeline {

// The pipeline's node types as the librarian knows them: one vendor and namespace, a version
// and a client identifier for each type.
class ImageNodeTypes
{
public:
    static constexpr const char* kVendor = "Oskan Examples";
    static constexpr const char* kNameSpace = "image_pipeline";

    static constexpr const char* kSource = "image.source";
    static constexpr const char* kBlur = "image.blur";
    static constexpr const char* kEdges = "image.edges";
    static constexpr const char* kThreshold = "image.threshold";
    static constexpr const char* kBlend = "image.blend";
    static constexpr const char* kSink = "image.sink";

    // Registers every type; registering twice with one librarian throws the librarian's
    // duplicate error.
    static void registerAll(Oskan::DataFlow::NodeLibrarian& librarian);
};

} // namespace ImagePipeline
