#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>

#include <oskan/core/OskanAllocator.h>

#include <iosfwd>
#include <vector>

namespace Oskan {
namespace DataFlow {

class Node;

/// Diagnostics over the connection graph. They read the graph and change nothing; no lock is
/// taken, so the graph must not be edited meanwhile.
namespace NodeDebugUtils {

/// A list of nodes.
using NodeList = std::vector<const Node*, OskanAllocator<const Node*>>;

/// The start node and every node linked to it directly or indirectly (from an input to its
/// producer, from an output to its consumer), each once, in the order of a depth-first walk: the
/// producers of a node's inputs are pushed in index order, then the consumers of its outputs,
/// and the node pushed last is visited next. Connectors without a peer are skipped. A null start
/// gives an empty list.
OSKAN_DATA_FLOW_EXPORT NodeList getReachableNodes(const Node* start);

/// Writes a separator line, the debugWrite dump of every reachable node, and the separator line
/// again. The nodes are written as a queue of the reachable nodes would write them: the front
/// node is written when the producers of all its inputs are written (an input without a peer
/// counts as satisfied), else it goes to the back. On a cycle, once every node left in the queue
/// was looked at since the last write without being written, the node at the front is written
/// regardless and the queue goes on as before. The order is computed in O(n log n) rather than by
/// running the queue, which is quadratic. A null start writes the two separator lines only.
/// Names are written as they are: a name with a line break spreads its node's header or link line
/// over two lines, so the text then has no longer one link a line (writeDot escapes names).
OSKAN_DATA_FLOW_EXPORT void writeGraph(std::ostream& stream, const Node* start);

/// Writes the reachable graph in GraphViz DOT: one box per node labelled with its debugId, one
/// edge per link labelled "output -> input" (dashed when only one side of the link knows the
/// other), and a small point for the far end of every connector without a peer.
OSKAN_DATA_FLOW_EXPORT void writeDot(std::ostream& stream, const Node* start);

} // namespace NodeDebugUtils
} // namespace DataFlow
} // namespace Oskan
