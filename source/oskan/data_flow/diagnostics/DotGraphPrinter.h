#pragma once

#include <oskan/data_flow/String.h>
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>
#include <oskan/data_flow/diagnostics/NodePositions.h>

#include <cstddef>
#include <iosfwd>

namespace Oskan {
namespace DataFlow {

class InputConnector;
class OutputConnector;

/// Prints a list of nodes and their links as a GraphViz digraph. Nodes are the vertices n0, n1,
/// ... in list order; the far end of a connector without a peer is a point vertex u0, u1, ...
/// Every label is quoted and escaped, so any name gives valid DOT.
class DotGraphPrinter
{
public:
    /// A printer of `nodes`, in this order.
    explicit DotGraphPrinter(NodeDebugUtils::NodeList nodes);

    /// Writes the digraph: every node as a box labelled with its debugId, then every link.
    void print(std::ostream& stream);

    /// `text` as a quoted DOT string that GraphViz renders as the text itself: quotes, backslashes
    /// and ampersands escaped, line feeds as line breaks, other control bytes and bytes that are
    /// not well-formed UTF-8 as U+FFFD.
    static void writeQuoted(std::ostream& stream, const String& text);

private:
    struct Vertex
    {
        char kind;
        std::size_t number;
    };

    void printNodes(std::ostream& stream) const;
    void printInputLinks(std::ostream& stream, const Node& node, Vertex vertex);
    void printOutputLinks(std::ostream& stream, const Node& node, Vertex vertex);
    Vertex vertexOf(const Node* node) const;
    Vertex printLooseEnd(std::ostream& stream);
    static void printEdge(std::ostream& stream, Vertex from, Vertex to, const String& label, bool oneSided);
    static String linkLabel(const OutputConnector& output, const InputConnector& input);
    static std::ostream& printVertex(std::ostream& stream, Vertex vertex);

    NodeDebugUtils::NodeList nodes_;
    NodePositions positions_;
    std::size_t looseEnds_;
};

} // namespace DataFlow
} // namespace Oskan
