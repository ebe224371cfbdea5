#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/String.h>

#include <cstdint>

namespace Oskan {
namespace DataFlow {

/// Identity of a node type: name, namespace, vendor and an optional version number.
class OSKAN_DATA_FLOW_EXPORT MetaDataBase
{
public:
    /// An identity without a version.
    MetaDataBase(const String& name, const String& nameSpace, const String& vendor);
    /// An identity with a version.
    MetaDataBase(const String& name, const String& nameSpace, const String& vendor, unsigned int version);
    /// A copy of every field.
    MetaDataBase(const MetaDataBase& other);
    /// Copies every field.
    MetaDataBase& operator=(const MetaDataBase& other);
    /// Releases the texts.
    virtual ~MetaDataBase();

    /// The type's name.
    const String& name() const;
    /// The type's namespace.
    const String& nameSpace() const;
    /// The type's vendor.
    const String& vendor() const;
    /// The version when one was given, else 0.
    unsigned int version() const;
    /// True when a version was given.
    bool hasVersion() const;

private:
    String name_;
    String nameSpace_;
    String vendor_;
    std::uint32_t version_;
    bool bHasVersion_;
};

} // namespace DataFlow
} // namespace Oskan
