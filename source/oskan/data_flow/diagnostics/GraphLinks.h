#pragma once

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>

namespace Oskan {
namespace DataFlow {
/// The nodes at the other end of a link, for the diagnostics.
namespace GraphLinks {

/// The node that owns the output `input` reads from, or null when there is none.
inline const Node* producerOf(const InputConnector* input)
{
    const OutputConnector* output = input != nullptr ? input->connectedOutput() : nullptr;
    return output != nullptr ? output->node() : nullptr;
}

/// The node that owns the input `output` feeds, or null when there is none.
inline const Node* consumerOf(const OutputConnector* output)
{
    const InputConnector* input = output != nullptr ? output->connectedInput() : nullptr;
    return input != nullptr ? input->node() : nullptr;
}

} // namespace GraphLinks
} // namespace DataFlow
} // namespace Oskan
