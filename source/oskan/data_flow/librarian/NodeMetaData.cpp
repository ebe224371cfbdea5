/*
 * Extends the identity in MetaDataBase with a description and a client identifier, and prints the
 * whole record. Neither added text takes part in the sorter's order, so records that differ only
 * in them count as duplicates when registered. Client identifiers may repeat across types, and a
 * lookup by one takes the first registered match.
 */
#include <oskan/data_flow/librarian/NodeMetaData.h>

#include <oskan/core/AllocationSite.h>

#include <ostream>

namespace Oskan {
namespace DataFlow {

NodeMetaData::NodeMetaData(const String& name, const String& nameSpace, const String& vendor)
    : MetaDataBase(name, nameSpace, vendor)
{}

NodeMetaData::NodeMetaData(const String& name, const String& nameSpace, const String& vendor, unsigned int version,
                           const String& description, const String& clientID)
    : MetaDataBase(name, nameSpace, vendor, version),
      description_(OSKAN_ALLOCATING(description)),
      clientID_(OSKAN_ALLOCATING(clientID))
{}

NodeMetaData::NodeMetaData(const NodeMetaData& other)
    : MetaDataBase(other),
      description_(OSKAN_ALLOCATING(other.description_)),
      clientID_(OSKAN_ALLOCATING(other.clientID_))
{}

NodeMetaData& NodeMetaData::operator=(const NodeMetaData& other)
{
    // Copies first: a failure leaves this record as it was.
    String description(OSKAN_ALLOCATING(other.description_));
    String clientID(OSKAN_ALLOCATING(other.clientID_));
    // The last step that can fail: the base copies its own texts before changing any, so a throw
    // here leaves both halves untouched. After the swaps, it could leave new texts beside the old
    // identity.
    MetaDataBase::operator=(other);
    description_.swap(description);
    clientID_.swap(clientID);
    return *this;
}

NodeMetaData::~NodeMetaData() = default;

const String& NodeMetaData::description() const
{
    return description_;
}

const String& NodeMetaData::clientID() const
{
    return clientID_;
}

std::ostream& operator<<(std::ostream& stream, const NodeMetaData& metaData)
{
    stream << "name(" << metaData.name() << ") ";
    stream << "namespace(" << metaData.nameSpace() << ") ";
    stream << "vendor(" << metaData.vendor() << ") ";
    // Tests the flag, not the number: a record given version 0 prints "version(0) ", one without a
    // version prints nothing here.
    if (metaData.hasVersion())
        stream << "version(" << static_cast<std::uint32_t>(metaData.version()) << ") ";
    stream << "description(" << metaData.description() << ") ";
    stream << "clientID(" << metaData.clientID() << ")";
    return stream;
}

} // namespace DataFlow
} // namespace Oskan
