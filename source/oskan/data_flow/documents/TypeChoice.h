#pragma once

#include <oskan/data_flow/String.h>
#include <oskan/data_flow/documents/DocumentPlace.h>

#include <cstdint>
#include <string_view>

namespace Oskan {
namespace DataFlow {

class NodeLibrarian;
class NodeMetaData;

namespace detail {

// Which registered type a document's node is made as, by its client id and version: the type of
// that client id and version when one is registered (no version counts as 0), else the newest
// registered version of the client id when it is newer than the one asked for (the loader reports
// it); an older one never serves. Of equal candidates the first registered wins.
class TypeChoice
{
public:
    TypeChoice(NodeLibrarian& librarian, std::string_view clientID, std::uint32_t version);

    // The chosen type; refuses at `place` (fields clientID or version) when none serves.
    const NodeMetaData& choose(const DocumentPlace& place) const;
    // True when the chosen type is not the version asked for.
    bool substituted() const;
    // What the host is told of a substitution: `version 1 of "blur" is not registered; version 2 is used`.
    String note() const;

private:
    void consider(const NodeMetaData& record);

    std::string_view clientID_;
    std::uint32_t version_;
    const NodeMetaData* exact_ = nullptr;
    const NodeMetaData* newest_ = nullptr;
};

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
