#pragma once

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/String.h>
#include <oskan/data_flow/librarian/MetaDataBase.h>

#include <iosfwd>

namespace Oskan {
namespace DataFlow {

// A node type's identity plus a description and the identifier a client asks for it by.
class OSKAN_DATA_FLOW_EXPORT NodeMetaData : public MetaDataBase
{
public:
    NodeMetaData(const String& name, const String& nameSpace, const String& vendor);
    NodeMetaData(const String& name, const String& nameSpace, const String& vendor, unsigned int version,
                 const String& description, const String& clientID);
    NodeMetaData(const NodeMetaData& other);
    NodeMetaData& operator=(const NodeMetaData& other);
    ~NodeMetaData() override;

    const String& description() const;
    const String& clientID() const;

private:
    String description_;
    String clientID_;
};

// Writes the record on one line, without a line feed at the end.
OSKAN_DATA_FLOW_EXPORT std::ostream& operator<<(std::ostream& stream, const NodeMetaData& metaData);

} // namespace DataFlow
} // namespace Oskan
