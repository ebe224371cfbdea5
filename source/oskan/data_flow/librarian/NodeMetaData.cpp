#include <oskan/data_flow/librarian/NodeMetaData.h>

#include <ostream>

namespace Oskan {
namespace DataFlow {

NodeMetaData::NodeMetaData(const String& name, const String& nameSpace, const String& vendor)
    : MetaDataBase(name, nameSpace, vendor)
{
}

NodeMetaData::NodeMetaData(const String& name, const String& nameSpace, const String& vendor,
                           unsigned int version, const String& description, const String& clientID)
    : MetaDataBase(name, nameSpace, vendor, version), description_(description), clientID_(clientID)
{
}

NodeMetaData::NodeMetaData(const NodeMetaData& other) = default;

NodeMetaData& NodeMetaData::operator=(const NodeMetaData& other) = default;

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
    if (metaData.hasVersion())
        stream << "version(" << static_cast<std::uint32_t>(metaData.version()) << ") ";
    stream << "description(" << metaData.description() << ") ";
    stream << "clientID(" << metaData.clientID() << ")";
    return stream;
}

} // namespace DataFlow
} // namespace Oskan
