#pragma once

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/nodes/Node.h>

#include <string>

namespace Oskan {
namespace DataFlow {

/// The context of an exception raised about a node (Oskan::LocatedException::context()): "node
/// Blur [0]", "node Blur [0], input source". Empty when it cannot be made; never throws.
class NodeContext
{
public:
    /// "node " and the node's debugId().
    static std::string of(const Node& node) noexcept;
    /// "node ", the node's debugId(), ", input " and the input's name.
    static std::string ofInput(const Node& node, const InputConnector& input) noexcept;
};

} // namespace DataFlow
} // namespace Oskan
