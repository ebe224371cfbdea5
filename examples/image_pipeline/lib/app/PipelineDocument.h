#pragma once

#include <oskan/data_flow/documents/NodeTypes.h>

#include <string>

namespace Oskan {
namespace DataFlow {
class Controller;
} // namespace DataFlow
} // namespace Oskan

namespace ImagePipeline {

class Pipeline;

// The example's graph as a graph document (--save-graph): every node of the pipeline with the
// registered type it was made as, its parameters, the links and the sink.
class PipelineDocument
{
public:
    // The type of each of the pipeline's nodes, as the librarian registered it.
    static Oskan::DataFlow::NodeTypes typesOf(Pipeline& pipeline);
    // Writes the pipeline's document into the file at `path`, replacing it; throws
    // GraphFileError ("<path>: <reason>") when it cannot.
    static void save(Pipeline& pipeline, const std::string& path);
    // The same for the graph of any controller whose nodes' types are known.
    static void saveFile(const std::string& path, const Oskan::DataFlow::Controller& controller,
                         const Oskan::DataFlow::NodeTypes& types);
};

} // namespace ImagePipeline
