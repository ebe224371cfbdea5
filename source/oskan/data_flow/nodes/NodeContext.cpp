#include <oskan/data_flow/nodes/NodeContext.h>

#include <oskan/core/ExceptionContext.h>

namespace Oskan {
namespace DataFlow {

std::string NodeContext::of(const Node& node) noexcept
{
    return ExceptionContext::of([&node] { return "node " + std::string(node.debugId()); });
}

std::string NodeContext::ofInput(const Node& node, const InputConnector& input) noexcept
{
    return ExceptionContext::of(
        [&node, &input] { return "node " + std::string(node.debugId()) + ", input " + std::string(input.name()); });
}

} // namespace DataFlow
} // namespace Oskan
