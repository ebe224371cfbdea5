#pragma once

/// @file
/// The whole core layer.

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/Check.h>
#include <oskan/core/CoreLibrary.h>
#include <oskan/core/ExceptionBase.h>
#include <oskan/core/ExceptionContext.h>
#include <oskan/core/InternalException.h>
#include <oskan/core/LocatedException.h>
#include <oskan/core/LogicalException.h>
#include <oskan/core/MemoryType.h>
#include <oskan/core/NullDeleter.h>
#include <oskan/core/OskanAllocator.h>
#include <oskan/core/OskanDeleter.h>
#include <oskan/core/ParameterException.h>
#include <oskan/core/SourceLocation.h>
#include <oskan/core/String.h>
#include <oskan/core/ThreadID.h>

/// The Oskan libraries: the core layer's classes stand here, the framework's in Oskan::DataFlow.
namespace Oskan {
/// The core layer's process-wide services.
namespace Core {} // namespace Core
} // namespace Oskan
