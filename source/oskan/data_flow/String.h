#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/String.h>

namespace Oskan {
namespace DataFlow {

/// Every name, namespace, vendor, description and identifier of the framework: the core
/// layer's String.
using String = ::Oskan::String;

} // namespace DataFlow
} // namespace Oskan
