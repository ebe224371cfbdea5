#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/String.h>
#include <oskan/data_flow/documents/LoadedGraph.h>
#include <oskan/data_flow/documents/NodeTypes.h>
#include <oskan/data_flow/librarian/NodeTargetType.h>

#include <iosfwd>

namespace Oskan {
namespace DataFlow {

class Controller;
class Node;

/// Graphs as documents: saves a graph of registered node types as JSON text, and builds the graph
/// that such a text describes through the librarian.
///
/// A document holds its format and version, the nodes (each with an id unique in the document, its
/// type's client id and version, its name and its parameters by name with the text that their
/// write() gives), the links (producer node and output, consumer node and input, by id and name)
/// and the sink. docs/guide.md shows one.
/// <!-- snippet: graph-document -->
/// @code
/// std::ostringstream saved;
/// GraphDocument::save(saved, controller, loaded.types());
/// Controller other;
/// std::istringstream text(saved.str());
/// LoadedGraph again = GraphDocument::load(text, other, eCPUTarget);
/// @endcode
/// Loading is all or nothing: a document that is no JSON, names an unknown client id, a version
/// that no registered type serves, an unknown field, parameter or connector, a value that a
/// parameter refuses, a link of two different data types, a connector linked twice, or a cycle, is
/// refused with a DocumentException whose text names the node (by id) and the field, and nothing
/// of it is left: no node alive, no block of memory. Writing is all or nothing as well: the text is
/// made whole before the first character goes to the stream.
class OSKAN_DATA_FLOW_EXPORT GraphDocument
{
public:
    /// The format version that save() writes and the newest that load() reads. It grows when a
    /// change of the format would make an older library misread a document; every document of an
    /// older version keeps loading.
    static constexpr unsigned kFormatVersion = 1;
    /// The text of a document's "format" field.
    static constexpr const char* kFormatName = "oskan-data-flow-graph";

    GraphDocument() = delete;

    /// Writes the controller's nodes, in its list's order, with the links between them and its
    /// sink. `types` says the registered type of every node.
    /// @throws DocumentException when a node's type is not known, a link cannot be named (a
    /// connector shares its name with an earlier one of its node), the sink is not in the list or a
    /// text is not UTF-8; nothing is written then.
    static void save(std::ostream& stream, const Controller& controller, const NodeTypes& types);
    /// Writes `sink` and every node linked to it, directly or not (NodeDebugUtils::getReachableNodes),
    /// each after its producers as GraphWriter orders them, with `sink` as the document's sink; as
    /// the other save.
    static void save(std::ostream& stream, const Node& sink, const NodeTypes& types);
    /// Writes the controller's graph, as save() does, into the file at `path`, replacing it; the
    /// file is opened only once the text is complete.
    /// @throws DocumentException also when the file cannot be written.
    static void saveFile(const char* path, const Controller& controller, const NodeTypes& types);

    /// Reads a document from `stream` and builds its graph: every node made through the
    /// librarian for `target`, named, with its parameters read from their texts, linked, handed
    /// to `controller` in document order, and the document's sink made the controller's sink
    /// (a document without a sink leaves the controller's sink as it was).
    ///
    /// A node's type is the registered one of its client id and version (no version counts as 0);
    /// when that version is not registered, the newest registered version of the client id serves
    /// if it is newer, and LoadedGraph::notes() says so; an older one never does.
    /// @throws DocumentException when the document is refused, std::bad_alloc when memory runs
    /// out, and whatever a factory or parameter throws; nothing is left of the graph then.
    static LoadedGraph load(std::istream& stream, Controller& controller, NodeTargetType target);
    /// Reads the document in the file at `path`; as load().
    /// @throws DocumentException also when the file cannot be read.
    static LoadedGraph loadFile(const char* path, Controller& controller, NodeTargetType target);
};

} // namespace DataFlow
} // namespace Oskan
