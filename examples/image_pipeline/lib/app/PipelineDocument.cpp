/*
 * Turns the pipeline's live graph into a document file in two steps: typesOf pairs the nodes with
 * their registered types, and saveFile hands the controller and those pairs to GraphDocument. In
 * save the types are looked up before saveFile starts, so an unregistered type ends the call with
 * std::logic_error before the file is touched.
 */
#include "app/PipelineDocument.h"

#include "app/GraphFileError.h"
#include "nodes/BlendNode.h"
#include "nodes/EdgeNode.h"
#include "nodes/GaussianBlurNode.h"
#include "nodes/ImageNodeTypes.h"
#include "nodes/ImageSinkNode.h"
#include "nodes/ImageSourceNode.h"
#include "nodes/ThresholdNode.h"
#include "pipeline/Pipeline.h"

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/documents/DocumentException.h>
#include <oskan/data_flow/documents/GraphDocument.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>

#include <stdexcept>
#include <utility>

namespace ImagePipeline {

namespace {

using Oskan::DataFlow::NodeMetaData;

// The first type registered under `clientID`: the one the pipeline asked the librarian for.
const NodeMetaData& registeredType(const char* clientID)
{
    Oskan::DataFlow::NodeLibrarian& librarian = *Oskan::DataFlow::NodeLibrarian::Instance();
    // Returns a reference to the librarian's own record, so it is valid only as long as the
    // librarian keeps that record.
    for (auto record = librarian.begin(); record != librarian.end(); ++record)
        if ((*record)->clientID() == clientID)
            return **record;
    throw std::logic_error(std::string("node type ") + clientID + " is not registered");
}

} // namespace

// [guide:node-types]
Oskan::DataFlow::NodeTypes PipelineDocument::typesOf(Pipeline& pipeline)
{
    Oskan::DataFlow::NodeTypes types;
    // The pairs hold references, so remember receives the pipeline's own nodes, not copies. A node
    // added to the pipeline needs an entry here for its type to be remembered.
    const std::pair<const Oskan::DataFlow::Node&, const char*> made[] = {
        {pipeline.source(), ImageNodeTypes::kSource}, {pipeline.blur(), ImageNodeTypes::kBlur},
        {pipeline.edges(), ImageNodeTypes::kEdges},   {pipeline.threshold(), ImageNodeTypes::kThreshold},
        {pipeline.blend(), ImageNodeTypes::kBlend},   {pipeline.sink(), ImageNodeTypes::kSink}};
    for (const auto& [node, clientID] : made)
        types.remember(node, registeredType(clientID));
    return types;
}
// [guide:end]

void PipelineDocument::save(Pipeline& pipeline, const std::string& path)
{
    saveFile(path, pipeline.controller(), typesOf(pipeline));
}

void PipelineDocument::saveFile(const std::string& path, const Oskan::DataFlow::Controller& controller,
                                const Oskan::DataFlow::NodeTypes& types)
{
    // Only DocumentException is translated, gaining the path; any other exception passes through
    // unchanged.
    try
    {
        Oskan::DataFlow::GraphDocument::saveFile(path.c_str(), controller, types);
    }
    catch (const Oskan::DataFlow::DocumentException& refusal)
    {
        throw GraphFileError(path, refusal.text());
    }
}

} // namespace ImagePipeline
