#pragma once

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/String.h>

#include <cstdint>

namespace Oskan {
namespace DataFlow {

// Identity of a node type: name, namespace, vendor and an optional version number.
class OSKAN_DATA_FLOW_EXPORT MetaDataBase
{
public:
    MetaDataBase(const String& name, const String& nameSpace, const String& vendor);
    MetaDataBase(const String& name, const String& nameSpace, const String& vendor, unsigned int version);
    MetaDataBase(const MetaDataBase& other);
    MetaDataBase& operator=(const MetaDataBase& other);
    virtual ~MetaDataBase();

    const String& name() const;
    const String& nameSpace() const;
    const String& vendor() const;
    // The version when one was given, else 0.
    unsigned int version() const;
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
