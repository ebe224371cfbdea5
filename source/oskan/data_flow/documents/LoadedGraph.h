#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/String.h>
#include <oskan/data_flow/documents/NodeTypes.h>

#include <oskan/core/OskanAllocator.h>

#include <memory>
#include <vector>

namespace Oskan {
namespace DataFlow {

class Node;

namespace detail {
class GraphBuilder;
} // namespace detail

/// The nodes that GraphDocument::load made from a document: it owns them, in document order,
/// linked and with their parameters set, and destroys them (unlinked first) with itself.
///
/// The controller that load handed them to keeps pointers to them: destroy or empty that
/// controller first (or remove the nodes from it), as with nodes of your own.
class OSKAN_DATA_FLOW_EXPORT LoadedGraph
{
public:
    /// A list of nodes.
    using NodeList = std::vector<Node*, OskanAllocator<Node*>>;
    /// A list of texts.
    using NoteList = std::vector<String, OskanAllocator<String>>;

    /// An empty graph.
    LoadedGraph() = default;
    /// Unlinks and destroys every node.
    ~LoadedGraph();
    /// Takes over the nodes of `other`, which is left empty.
    LoadedGraph(LoadedGraph&& other) noexcept;
    /// Destroys this graph's nodes, then takes over those of `other`, which is left empty.
    LoadedGraph& operator=(LoadedGraph&& other) noexcept;
    LoadedGraph(const LoadedGraph&) = delete;
    LoadedGraph& operator=(const LoadedGraph&) = delete;

    /// The nodes, in the order of the document.
    const NodeList& nodes() const { return nodes_; }
    /// The document's sink, or null when it names none.
    Node* sink() const { return sink_; }
    /// The type and document id of every node, for saving the graph again.
    const NodeTypes& types() const { return types_; }
    /// What the host should know of the loading, one sentence each: every node that was made as
    /// a newer version of its type than the document asks for.
    const NoteList& notes() const { return notes_; }
    /// The node with the document id `id`, or null.
    Node* find(const String& id) const;

private:
    friend class detail::GraphBuilder;

    // Owns `node` from now on (and destroys it should memory run out here).
    void adopt(std::unique_ptr<Node> node, const NodeMetaData& type, const String& id);
    void addNote(const String& note);
    void setSink(Node* sink) { sink_ = sink; }
    void destroyNodes() noexcept;

    NodeList nodes_;
    Node* sink_ = nullptr;
    NodeTypes types_;
    NoteList notes_;
};

} // namespace DataFlow
} // namespace Oskan
