/*
 * Connects graph documents to streams and files. Saving collects the nodes, either the
 * controller's list or those reachable from a sink, has DocumentWriter make the complete text, and
 * only then writes it. Loading runs the other way: the stream is read to a String, JsonParser
 * makes a JSON value of it, and GraphBuilder makes the graph and hands it to the controller. The
 * file variants add opening the file and refusals that name its path.
 */
#include <oskan/data_flow/documents/GraphDocument.h>

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/diagnostics/GraphWriteOrder.h>
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>
#include <oskan/data_flow/documents/DocumentPlace.h>
#include <oskan/data_flow/documents/DocumentWriter.h>
#include <oskan/data_flow/documents/GraphBuilder.h>
#include <oskan/data_flow/documents/JsonParser.h>
#include <oskan/data_flow/kit/ValueText.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>

#include <oskan/core/AllocationSite.h>

#include <fstream>
#include <istream>
#include <ostream>

namespace Oskan {
namespace DataFlow {

namespace {

using detail::DocumentPlace;
using detail::DocumentWriter;

String controllerText(const Controller& controller, const NodeTypes& types)
{
    // DocumentWriter keeps a reference to the list, so the list is a named variable that lives
    // until text() has returned.
    const DocumentWriter::NodeList nodes(controller.nodesBegin(), controller.nodesEnd());
    return DocumentWriter(nodes, controller.getSinkNode(), types).text();
}

String sinkText(const Node& sink, const NodeTypes& types)
{
    const DocumentWriter::NodeList reachable = NodeDebugUtils::getReachableNodes(&sink);
    const DocumentWriter::NodeList nodes = GraphWriteOrder(reachable).order();
    return DocumentWriter(nodes, &sink, types).text();
}

void writeText(std::ostream& stream, const String& text)
{
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

[[noreturn]] void refuseFile(const char* path, const char* what)
{
    DocumentPlace::document().refuse("", {"cannot ", what, " the file \"", path, "\""});
}

} // namespace

void GraphDocument::save(std::ostream& stream, const Controller& controller, const NodeTypes& types)
{
    writeText(stream, OSKAN_ALLOCATING(controllerText(controller, types)));
}

void GraphDocument::save(std::ostream& stream, const Node& sink, const NodeTypes& types)
{
    writeText(stream, OSKAN_ALLOCATING(sinkText(sink, types)));
}

void GraphDocument::saveFile(const char* path, const Controller& controller, const NodeTypes& types)
{
    const String text = OSKAN_ALLOCATING(controllerText(controller, types));
    // Binary mode keeps each line feed as a single byte on platforms that would otherwise
    // translate it.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    writeText(file, text);
    // Closing flushes what is still buffered, so the test after it also catches a write that fails
    // at the very end, as well as a file that did not open.
    file.close();
    if (!file)
        refuseFile(path, "write");
}

LoadedGraph GraphDocument::load(std::istream& stream, Controller& controller, NodeTargetType target)
{
    const String text = Kit::detail::remainingText(stream);
    // Only bad() is tested, because reaching the end of the stream is the normal way for the
    // reading to stop.
    if (stream.bad())
        DocumentPlace::document().refuse("", {"the document could not be read from its stream"});
    const detail::Json document = OSKAN_ALLOCATING(detail::JsonParser::parse(text));
    return OSKAN_ALLOCATING(detail::GraphBuilder(*NodeLibrarian::Instance(), target).build(document, controller));
}

LoadedGraph GraphDocument::loadFile(const char* path, Controller& controller, NodeTargetType target)
{
    std::ifstream file(path, std::ios::binary);
    // Tested before load() so that a file that cannot be opened is refused with its path.
    if (!file)
        refuseFile(path, "read");
    return load(file, controller, target);
}

} // namespace DataFlow
} // namespace Oskan
