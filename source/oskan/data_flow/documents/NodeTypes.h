#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/String.h>

#include <oskan/core/OskanAllocator.h>

#include <functional>
#include <map>
#include <utility>

namespace Oskan {
namespace DataFlow {

class Node;
class NodeMetaData;

/// What a graph document says of each node beyond the node itself: the registered type it was
/// made as (a node does not know its record) and, optionally, its id in the document.
///
/// The loader fills it for the nodes it makes (LoadedGraph::types()); a host that made its nodes
/// itself tells it the record of each before saving. The records stay the librarian's: keep them
/// registered while the object is used.
class OSKAN_DATA_FLOW_EXPORT NodeTypes
{
public:
    /// What is known of one node.
    struct Entry
    {
        /// The registered type the node was made as.
        const NodeMetaData* type;
        /// The node's id in a document, or empty: the saver then uses the node's name.
        String id;
    };

    /// Remembers that `node` was made as `type`, with the document id `id` (empty: none);
    /// replaces what was remembered of `node` before. When memory runs out, std::bad_alloc passes
    /// on and nothing changed.
    void remember(const Node& node, const NodeMetaData& type, const String& id = String());
    /// What was remembered of `node`, or null.
    const Entry* find(const Node& node) const;
    /// Forgets `node`; does nothing when it is not known.
    void forget(const Node& node);
    /// The number of nodes known.
    std::size_t size() const { return entries_.size(); }

private:
    using EntryMap =
        std::map<const Node*, Entry, std::less<const Node*>, OskanAllocator<std::pair<const Node* const, Entry>>>;

    EntryMap entries_;
};

} // namespace DataFlow
} // namespace Oskan
