#pragma once

#include <oskan/core/ExceptionBase.h>

namespace Oskan {
namespace DataFlow {

/// To be called inside a catch block: a copy of the exception being handled, made with the core
/// allocation and owned by the caller. An ExceptionBase is cloned; anything else becomes a
/// CPURuntimeException of the condition for foreign exceptions.
ExceptionBase* copyOfCurrentException();

} // namespace DataFlow
} // namespace Oskan
