#pragma once

/// @file
/// The host kit: typed connectors, a fan-out output, value parameters with checks, string
/// conversions and the core layer's scope guard, all in namespace Oskan::DataFlow::Kit.

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/kit/ChoiceParameter.h>
#include <oskan/data_flow/kit/CoreLibraryGuard.h>
#include <oskan/data_flow/kit/Enumerators.h>
#include <oskan/data_flow/kit/ExceptionDescription.h>
#include <oskan/data_flow/kit/FanOutOutput.h>
#include <oskan/data_flow/kit/Invalidation.h>
#include <oskan/data_flow/kit/ParameterInputConnector.h>
#include <oskan/data_flow/kit/RefusingParameter.h>
#include <oskan/data_flow/kit/Run.h>
#include <oskan/data_flow/kit/RunController.h>
#include <oskan/data_flow/kit/RunResult.h>
#include <oskan/data_flow/kit/StringConversions.h>
#include <oskan/data_flow/kit/TypedInputConnector.h>
#include <oskan/data_flow/kit/TypedOutputConnector.h>
#include <oskan/data_flow/kit/ValueCheck.h>
#include <oskan/data_flow/kit/ValueChecks.h>
#include <oskan/data_flow/kit/ValueParameter.h>
#include <oskan/data_flow/kit/ValueText.h>

namespace Oskan {
namespace DataFlow {
/// The host kit: what a host would otherwise write for itself around the framework's abstract
/// connectors and parameters.
namespace Kit {} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
