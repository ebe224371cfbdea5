#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>

#include <iosfwd>

namespace Oskan {
namespace DataFlow {

class Node;

/// Inserted into a stream, writes the graph reachable from the node as GraphViz DOT through
/// NodeDebugUtils::writeDot. Holds the node only: the node must outlive every insertion. A null
/// node writes an empty graph.
class OSKAN_DATA_FLOW_EXPORT DotWriter
{
public:
    /// A writer of the graph reachable from `node`.
    explicit DotWriter(const Node* node) : pNode_(node) {}

    /// The node given.
    const Node* pNode() const { return pNode_; }

private:
    const Node* pNode_;
};

/// Writes the writer's graph as GraphViz DOT.
OSKAN_DATA_FLOW_EXPORT std::ostream& operator<<(std::ostream& stream, const DotWriter& writer);

} // namespace DataFlow
} // namespace Oskan
