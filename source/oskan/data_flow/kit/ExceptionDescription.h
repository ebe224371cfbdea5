#pragma once

/// @file
/// An exception rendered on one line, with everything it says about where it happened.

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>

#include <exception>
#include <string>

namespace Oskan {
namespace DataFlow {
namespace Kit {

/// One line for a host's log or message box: for the core layer's exceptions what their
/// write() gives ("InternalException at source/oskan/data_flow/controllers/GraphWalk.cpp:82:
/// producerOutput"), followed by their context() in parentheses when they have one ("(node
/// Doubler [0], input source)"); for any other exception its what(). The library names its own
/// source files relative to its source tree; a file a host gave an exception is written as given.
/// @throws std::bad_alloc when memory runs out.
OSKAN_DATA_FLOW_EXPORT std::string describeException(const std::exception& exception);

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
