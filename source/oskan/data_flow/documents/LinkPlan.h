#pragma once

#include <oskan/data_flow/documents/DocumentJson.h>
#include <oskan/data_flow/documents/DocumentPlace.h>

#include <oskan/core/OskanAllocator.h>

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace Oskan {
namespace DataFlow {

class Connector;
class InputConnector;
class Node;
class OutputConnector;

namespace detail {

// The links of a document between the nodes made from it, checked before any is made: each names
// nodes and connectors that exist, links connectors of the same data type, uses each connector
// once (a link takes an output and an input whole) and no link closes a cycle.
class LinkPlan
{
public:
    using NodeList = std::vector<Node*, OskanAllocator<Node*>>;
    using IdList = std::vector<std::string_view, OskanAllocator<std::string_view>>;
    using IdMap = std::map<std::string_view, std::size_t, std::less<>,
                           OskanAllocator<std::pair<const std::string_view, std::size_t>>>;

    // The nodes in document order, their ids, and the position of each id. They must outlive the
    // object.
    LinkPlan(const NodeList& nodes, const IdList& ids, const IdMap& positions);

    // Checks the link at `position` (from 1) of the document and takes it in.
    void add(const Json& entry, std::size_t position);
    // Refuses when the links make a cycle, naming a node on it.
    void refuseCycles() const;
    // Makes every link.
    void connectAll() const;

private:
    struct Link
    {
        std::size_t producer;
        std::size_t consumer;
        OutputConnector* output;
        InputConnector* input;
    };
    using LinkList = std::vector<Link, OskanAllocator<Link>>;
    using ConnectorSet = std::set<const Connector*, std::less<const Connector*>, OskanAllocator<const Connector*>>;
    using CountList = std::vector<std::size_t, OskanAllocator<std::size_t>>;

    std::size_t nodeOf(const DocumentPlace& place, const char* field, std::string_view id) const;
    void takeOnce(const Connector& connector, const DocumentPlace& place, const char* field, std::size_t node);
    std::size_t nodeOnCycle(const CountList& pendingProducers) const;

    const NodeList& nodes_;
    const IdList& ids_;
    const IdMap& positions_;
    LinkList links_;
    ConnectorSet linked_;
};

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
