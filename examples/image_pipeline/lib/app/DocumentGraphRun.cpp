/*
 * Runs a graph loaded from a document instead of the built-in pipeline. The document is loaded
 * first, because its first image source may supply the input path, from which the result path is
 * derived. That path goes to the image sinks and is checked together with the document to be
 * saved; only then is anything written or processed.
 */
#include "app/DocumentGraphRun.h"

#include "app/CommandLine.h"
#include "app/DemoApplication.h"
#include "app/GraphFileError.h"
#include "app/OutputGuard.h"
#include "app/PipelineDocument.h"
#include "nodes/ImageSinkNode.h"
#include "nodes/ImageSourceNode.h"
#include "pipeline/StoredFailure.h"
#include "pipeline/UsageError.h"

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/documents/DocumentException.h>
#include <oskan/data_flow/documents/GraphDocument.h>
#include <oskan/data_flow/kit/StringConversions.h>

#include <ostream>
#include <vector>

namespace ImagePipeline {

namespace {

using Oskan::DataFlow::Controller;
using Oskan::DataFlow::LoadedGraph;
using Oskan::DataFlow::Kit::toStdString;
using Oskan::DataFlow::Kit::toString;

// Translates the library's refusal into a GraphFileError, which carries the document's path.
LoadedGraph load(const std::string& path, Controller& controller)
{
    try
    {
        return Oskan::DataFlow::GraphDocument::loadFile(path.c_str(), controller, Oskan::DataFlow::eCPUTarget);
    }
    catch (const Oskan::DataFlow::DocumentException& refusal)
    {
        throw GraphFileError(path, refusal.text());
    }
}

// The input given replaces the first source's path; the path that source then reads.
std::string chooseInput(const LoadedGraph& graph, const std::string& given)
{
    // Stops at the first image source, so later ones keep the document's paths. Without an image
    // source, the given path is returned, though no node reads it.
    for (Oskan::DataFlow::Node* node : graph.nodes())
    {
        if (auto* source = dynamic_cast<ImageSourceNode*>(node))
        {
            if (!given.empty())
                source->path().set(toString(given));
            return toStdString(source->path().value());
        }
    }
    return given;
}

} // namespace

// The stream is held by reference and must outlive this object; the function is moved in.
DocumentGraphRun::DocumentGraphRun(std::ostream& out, ResultPath resultPath)
    : out_(out), resultPath_(std::move(resultPath))
{}

int DocumentGraphRun::run(const CommandLine& options)
{
    if (!options.settings.empty())
        throw UsageError("--set does not go with --graph: change the parameters in the document");
    // Declared empty and filled afterwards, because loading needs the controller, which in turn
    // must be destroyed before the graph.
    LoadedGraph graph;
    Controller controller; // destroyed first: it holds pointers to the graph's nodes
    graph = load(options.graphPath, controller);
    // Processing starts from the sink, so a document without one is refused here.
    if (graph.sink() == nullptr)
        throw GraphFileError(options.graphPath, "the document names no sink to run the graph from");
    for (const auto& note : graph.notes())
        out_ << "Note: " << note << "\n";
    const std::string inputPath = chooseInput(graph, options.inputPath);
    const std::string resultPath = resultPath_(inputPath);
    // Every image sink gets the same path, so one entry in the check covers them all.
    for (Oskan::DataFlow::Node* node : graph.nodes())
        if (auto* sink = dynamic_cast<ImageSinkNode*>(node))
            sink->path().set(toString(resultPath));
    // Before any work: no output replaces the input or anything that is not a regular file.
    std::vector<std::string> outputs{resultPath};
    if (!options.saveGraphPath.empty())
        outputs.push_back(options.saveGraphPath);
    OutputGuard(inputPath).check(outputs);
    // Saved after the paths were changed, so the document written describes the graph as it runs.
    if (!options.saveGraphPath.empty())
        PipelineDocument::saveFile(options.saveGraphPath, controller, graph.types());
    out_ << "Running the graph of " << options.graphPath << ": " << graph.nodes().size() << " node(s)\n";
    controller.process();
    // A node's failure is kept by the controller during processing, so it must be asked for, or a
    // failed run would be reported as a success.
    if (const auto failure = controller.getException())
        throwStoredFailure(*failure);
    out_ << "\nOutput files:\n  " << resultPath << " the result\n";
    return DemoApplication::kSuccess;
}

} // namespace ImagePipeline
