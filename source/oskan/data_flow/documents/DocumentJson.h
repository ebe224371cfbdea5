#pragma once

// The JSON form of graph documents, for the documents folder's sources only: no public header
// includes it, so that hosts never see the JSON library.

#include <oskan/data_flow/String.h>

#include <oskan/core/OskanAllocator.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

namespace Oskan {
namespace DataFlow {
namespace detail {

// JSON values whose memory comes from the core allocation; objects keep their fields in the order
// they were written, so that a saved document reads in a fixed order.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, String, bool, std::int64_t, std::uint64_t, double,
                                  OskanAllocator>;

// The fields of a document, in the order they are written.
namespace Field {
constexpr const char* kFormat = "format";
constexpr const char* kVersion = "version";
constexpr const char* kNodes = "nodes";
constexpr const char* kLinks = "links";
constexpr const char* kSink = "sink";
// Of a node.
constexpr const char* kId = "id";
constexpr const char* kClientID = "clientID";
constexpr const char* kName = "name";
constexpr const char* kParameters = "parameters";
// Of a link.
constexpr const char* kProducer = "producer";
constexpr const char* kOutput = "output";
constexpr const char* kConsumer = "consumer";
constexpr const char* kInput = "input";
} // namespace Field

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
