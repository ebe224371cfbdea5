#pragma once

#include <oskan/data_flow/documents/DocumentJson.h>
#include <oskan/data_flow/documents/LinkPlan.h>
#include <oskan/data_flow/documents/LoadedGraph.h>
#include <oskan/data_flow/librarian/NodeTargetType.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace Oskan {
namespace DataFlow {

class Controller;
class Node;
class NodeLibrarian;
class NodeMetaData;
class ParameterBase;

namespace detail {

class DocumentPlace;
class ObjectReader;

// Makes the graph that a parsed document describes: its nodes through the librarian, their names
// and parameters, their links, and hands them to a controller with the sink. Any refusal
// (DocumentException) or failure leaves nothing behind: the nodes made so far go with the builder.
class GraphBuilder
{
public:
    GraphBuilder(NodeLibrarian& librarian, NodeTargetType target);

    // Builds the graph of `document` and hands it to `controller`; the builder is used once.
    LoadedGraph build(const Json& document, Controller& controller);

private:
    void readNodes(const Json& nodes);
    void makeNode(const Json& entry, std::size_t position);
    std::string_view readId(ObjectReader& reader);
    std::unique_ptr<Node> create(const NodeMetaData& type, const DocumentPlace& place) const;
    void setParameters(Node& node, const Json& parameters, const DocumentPlace& place) const;
    void setParameter(ParameterBase& parameter, std::string_view text, const DocumentPlace& place,
                      std::string_view field) const;
    void readLinks(const Json& links);
    void handOver(Controller& controller, std::optional<std::string_view> sink);

    NodeLibrarian& librarian_;
    NodeTargetType target_;
    LoadedGraph graph_;
    LinkPlan::IdList ids_;
    LinkPlan::IdMap positions_;
};

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
