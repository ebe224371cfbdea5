#include <oskan/data_flow/librarian/MetaDataBase.h>

namespace Oskan {
namespace DataFlow {

MetaDataBase::MetaDataBase(const String& name, const String& nameSpace, const String& vendor)
    : name_(name), nameSpace_(nameSpace), vendor_(vendor), version_(0), bHasVersion_(false)
{
}

MetaDataBase::MetaDataBase(const String& name, const String& nameSpace, const String& vendor,
                           unsigned int version)
    : name_(name), nameSpace_(nameSpace), vendor_(vendor), version_(version), bHasVersion_(true)
{
}

MetaDataBase::MetaDataBase(const MetaDataBase& other) = default;

MetaDataBase& MetaDataBase::operator=(const MetaDataBase& other) = default;

MetaDataBase::~MetaDataBase() = default;

const String& MetaDataBase::name() const
{
    return name_;
}

const String& MetaDataBase::nameSpace() const
{
    return nameSpace_;
}

const String& MetaDataBase::vendor() const
{
    return vendor_;
}

unsigned int MetaDataBase::version() const
{
    return bHasVersion_ ? version_ : 0;
}

bool MetaDataBase::hasVersion() const
{
    return bHasVersion_;
}

} // namespace DataFlow
} // namespace Oskan
