#pragma once

/// @file
/// Recomputing only what changed: flushing a node together with everything that consumes its
/// data, directly or through other nodes, instead of the whole graph.

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/controllers/Controller.h>

namespace Oskan {
namespace DataFlow {

class Node;

namespace Kit {

/// `node` first, then every node that reads data from it through a chain of links, each once,
/// nearest first: the nodes of the inputs linked to its outputs, then theirs. A cycle of links
/// ends where it meets a node already listed. Linear in the nodes and links it passes.
/// @throws std::bad_alloc when memory runs out.
OSKAN_DATA_FLOW_EXPORT Controller::NodeList downstreamOf(Node& node);

/// Flushes `node` and everything downstream of it (downstreamOf) through
/// Controller::flushNodes, so that the next run recomputes them and nothing else. False, with
/// nothing flushed, when flushNodes refuses (a run in progress).
/// @throws std::bad_alloc when memory runs out; nothing is flushed then.
OSKAN_DATA_FLOW_EXPORT bool flushDownstream(Controller& controller, Node& node);

/// Flushes exactly what changed: every node listed in `controller` one of whose parameters
/// reports a change (its first dirty flag), and everything downstream of those. Call it before
/// every run, the first included. When the flush is accepted the changed nodes' first dirty
/// flags are cleared (Node::hasDirtyParameters); the second flags stay the host's. False, with
/// nothing flushed and every flag as it was, when Controller::flushNodes refuses.
/// @throws std::bad_alloc when memory runs out; nothing is flushed and no flag cleared then.
OSKAN_DATA_FLOW_EXPORT bool flushChanged(Controller& controller);

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
