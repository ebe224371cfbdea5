/*
 * Picks the node type record for a client id and version in one pass over the librarian, made by
 * the constructor. That pass keeps two candidates, the exact version and the newest one, and
 * choose decides between them. Call choose before substituted or note, as it refuses the case
 * where no record was found.
 */
#include <oskan/data_flow/documents/TypeChoice.h>

#include <oskan/data_flow/librarian/NodeLibrarian.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>

namespace Oskan {
namespace DataFlow {
namespace detail {

TypeChoice::TypeChoice(NodeLibrarian& librarian, std::string_view clientID, std::uint32_t version)
    : clientID_(clientID), version_(version)
{
    for (auto record = librarian.begin(); record != librarian.end(); ++record)
    {
        if ((*record)->clientID() == clientID)
            consider(**record);
    }
}

void TypeChoice::consider(const NodeMetaData& record)
{
    if (exact_ == nullptr && record.version() == version_)
        exact_ = &record;
    // The strict comparison keeps the earlier record when versions are equal.
    if (newest_ == nullptr || record.version() > newest_->version())
        newest_ = &record;
}

const NodeMetaData& TypeChoice::choose(const DocumentPlace& place) const
{
    if (newest_ == nullptr)
        place.refuse("clientID", {"no registered node type has the client id \"", clientID_, "\""});
    if (exact_ != nullptr)
        return *exact_;
    // With versions 1 and 3 registered, asking for 2 gives 3, while asking for 4 is refused here.
    if (newest_->version() < version_)
    {
        char asked[24];
        char newest[24];
        place.refuse("version", {"version ", decimalText(version_, asked), " of \"", clientID_,
                                 "\" is not registered, nor any newer one (the newest is ",
                                 decimalText(newest_->version(), newest), ")"});
    }
    return *newest_;
}

bool TypeChoice::substituted() const
{
    return exact_ == nullptr;
}

String TypeChoice::note() const
{
    // Each number needs its own buffer, because both texts are in use in the same call.
    char asked[24];
    char used[24];
    String text;
    appendAll(text, {"version ", decimalText(version_, asked), " of \"", clientID_, "\" is not registered; version ",
                     decimalText(newest_->version(), used), " is used"});
    return text;
}

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
