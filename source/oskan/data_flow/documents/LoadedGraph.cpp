/*
 * Keeps a loaded graph's nodes as raw pointers that it owns, next to the record of their types and
 * ids. Nodes come in through adopt and go through destroyNodes, which the destructor and move
 * assignment share.
 */
#include <oskan/data_flow/documents/LoadedGraph.h>

#include <oskan/data_flow/nodes/Node.h>

#include <oskan/core/AllocationSite.h>

#include <utility>

namespace Oskan {
namespace DataFlow {

LoadedGraph::~LoadedGraph()
{
    destroyNodes();
}

LoadedGraph::LoadedGraph(LoadedGraph&& other) noexcept
    : nodes_(std::move(other.nodes_)),
      sink_(other.sink_),
      types_(std::move(other.types_)),
      notes_(std::move(other.notes_))
{
    // Two graphs listing the same nodes would delete them twice.
    other.nodes_.clear();
    other.sink_ = nullptr;
}

LoadedGraph& LoadedGraph::operator=(LoadedGraph&& other) noexcept
{
    if (this != &other)
    {
        // Must precede the moves, which would overwrite the only owning pointers to the old nodes.
        destroyNodes();
        nodes_ = std::move(other.nodes_);
        sink_ = other.sink_;
        types_ = std::move(other.types_);
        notes_ = std::move(other.notes_);
        other.nodes_.clear();
        other.sink_ = nullptr;
    }
    return *this;
}

Node* LoadedGraph::find(const String& id) const
{
    for (Node* node : nodes_)
    {
        const NodeTypes::Entry* entry = types_.find(*node);
        if (entry != nullptr && entry->id == id)
            return node;
    }
    return nullptr;
}

void LoadedGraph::adopt(std::unique_ptr<Node> node, const NodeMetaData& type, const String& id)
{
    // Whatever can throw comes before release: with the room reserved, push_back cannot fail, and
    // until then the unique_ptr still owns the node.
    OSKAN_ALLOCATING(nodes_.reserve(nodes_.size() + 1));
    types_.remember(*node, type, id);
    nodes_.push_back(node.release());
}

void LoadedGraph::addNote(const String& note)
{
    OSKAN_ALLOCATING(notes_.push_back(note));
}

// Every link is undone before any node goes, so that no connector is left naming a destroyed one.
void LoadedGraph::destroyNodes() noexcept
{
    for (Node* node : nodes_)
        node->disconnect();
    for (Node* node : nodes_)
        delete node;
    nodes_.clear();
    types_ = NodeTypes();
    notes_.clear();
    sink_ = nullptr;
}

} // namespace DataFlow
} // namespace Oskan
