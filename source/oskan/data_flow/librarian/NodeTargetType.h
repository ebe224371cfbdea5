#pragma once

#include <cstdint>

namespace Oskan {
namespace DataFlow {

// The target a node is wanted for. The framework gives the values no meaning: it hands the
// caller's value unchanged to the node factory.
enum NodeTargetType : std::int32_t
{
    eDefaultTarget = 0,
    eCPUTarget = 1,
    eGPUTarget = 2
};

} // namespace DataFlow
} // namespace Oskan
