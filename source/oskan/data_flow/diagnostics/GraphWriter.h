#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>

#include <iosfwd>

namespace Oskan {
namespace DataFlow {

class Node;

/// Inserted into a stream, writes the graph reachable from the node through
/// NodeDebugUtils::writeGraph. Holds the node only: the node must outlive every insertion. A null
/// node writes an empty graph. Names are written raw: one with a line break breaks its line there.
class OSKAN_DATA_FLOW_EXPORT GraphWriter
{
public:
    /// A writer of the graph reachable from `node`. Not explicit: `stream << GraphWriter(node)`
    /// and `GraphWriter writer = node;` both work, and with this single constructor
    /// GraphWriter(nullptr) is not ambiguous.
    GraphWriter(const Node* node) : pNode_(node) {}

    /// The node given.
    const Node* pNode() const { return pNode_; }

private:
    const Node* pNode_;
};

/// Writes the writer's graph between two separator lines, every node after its producers.
OSKAN_DATA_FLOW_EXPORT std::ostream& operator<<(std::ostream& stream, const GraphWriter& writer);

} // namespace DataFlow
} // namespace Oskan
