#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/String.h>
#include <oskan/data_flow/librarian/MetaDataBase.h>

#include <iosfwd>

namespace Oskan {
namespace DataFlow {

/// A node type's identity plus a description and the identifier a client asks for it by.
/// Registered with the NodeLibrarian, which then owns it; make it with OSKAN_NEW.
class OSKAN_DATA_FLOW_EXPORT NodeMetaData : public MetaDataBase
{
public:
    /// A record without a version, with an empty description and client identifier; as a
    /// request to NodeLibrarian::createNodeByMetadata it asks for the newest version.
    NodeMetaData(const String& name, const String& nameSpace, const String& vendor);
    /// A record with every field.
    NodeMetaData(const String& name, const String& nameSpace, const String& vendor, unsigned int version,
                 const String& description, const String& clientID);
    /// A copy of every field.
    NodeMetaData(const NodeMetaData& other);
    /// Copies every field.
    NodeMetaData& operator=(const NodeMetaData& other);
    /// Releases the texts.
    ~NodeMetaData() override;

    /// What the type does.
    const String& description() const;
    /// The identifier NodeLibrarian::createNodeByClientID looks for.
    const String& clientID() const;

private:
    String description_;
    String clientID_;
};

/// Writes the record on one line, without a line feed at the end: "name(...) namespace(...)
/// vendor(...) version(...) description(...) clientID(...)", version(...) only when it has one.
OSKAN_DATA_FLOW_EXPORT std::ostream& operator<<(std::ostream& stream, const NodeMetaData& metaData);

} // namespace DataFlow
} // namespace Oskan
