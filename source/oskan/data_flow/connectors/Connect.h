#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>

namespace Oskan {
namespace DataFlow {

/// Links `in` and `out`, unlinking their former partners. Throws InternalException
/// "ConnectorsAreCompatible(out, in)" when the data types differ; no link changes then.
OSKAN_DATA_FLOW_EXPORT void Connect(InputConnector& in, OutputConnector& out);
/// The same link, with the arguments the other way round.
OSKAN_DATA_FLOW_EXPORT void Connect(OutputConnector& out, InputConnector& in);

} // namespace DataFlow
} // namespace Oskan
