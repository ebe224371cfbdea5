#pragma once

#include <oskan/core/LanguageStandard.h>

#include <cstdint>

namespace Oskan {
namespace DataFlow {

/// The target a node is wanted for. The framework gives the values no meaning: it hands the
/// caller's value unchanged to the node factory.
enum NodeTargetType : std::int32_t
{
    eDefaultTarget = 0, ///< No particular target.
    eCPUTarget = 1,     ///< A node that works on the processor.
    eGPUTarget = 2      ///< A node that works on a graphics processor.
};

} // namespace DataFlow
} // namespace Oskan
