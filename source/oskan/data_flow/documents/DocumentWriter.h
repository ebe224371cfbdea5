#pragma once

#include <oskan/data_flow/String.h>
#include <oskan/data_flow/documents/DocumentJson.h>
#include <oskan/data_flow/documents/DocumentPlace.h>

#include <oskan/core/OskanAllocator.h>

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Oskan {
namespace DataFlow {

class InputConnector;
class Node;
class NodeTypes;

namespace detail {

// Writes a list of nodes as a graph document: every node with its type, name and parameters, every
// link between two nodes of the list, and the sink. Refuses (DocumentException) a node whose type
// is not known, a link that the document could not name (a connector that shares its name with an
// earlier one of its node), a sink outside the list and a text that is not UTF-8.
class DocumentWriter
{
public:
    using NodeList = std::vector<const Node*, OskanAllocator<const Node*>>;

    // The lists must outlive the object.
    DocumentWriter(const NodeList& nodes, const Node* sink, const NodeTypes& types);

    // The document: JSON indented by 2 blanks, with a line feed at the end.
    String text() const;

private:
    using PositionMap = std::map<const Node*, std::size_t, std::less<const Node*>,
                                 OskanAllocator<std::pair<const Node* const, std::size_t>>>;
    using IdList = std::vector<String, OskanAllocator<String>>;
    using IdSet = std::set<String, std::less<>, OskanAllocator<String>>;

    String uniqueId(const Node& node, const IdSet& taken) const;
    DocumentPlace placeOf(std::size_t position) const;
    Json nodeEntry(std::size_t position) const;
    Json parametersOf(const Node& node) const;
    Json links() const;
    void addLinksInto(Json& links, std::size_t consumer) const;
    Json linkEntry(const InputConnector& input, std::size_t producer, std::size_t consumer) const;
    Json sinkEntry() const;

    const NodeList& nodes_;
    const Node* sink_;
    const NodeTypes& types_;
    PositionMap positions_;
    IdList ids_;
};

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
