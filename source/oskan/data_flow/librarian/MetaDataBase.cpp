/*
 * Stores the identity by which NodeMetaDataSorter orders records: three texts, and a version kept
 * as a number plus a flag. The flag decides whether NodeLibrarian looks for an exact version or
 * the newest one. There are no setters, so a record changes only through assignment, which
 * replaces all fields together.
 */
#include <oskan/data_flow/librarian/MetaDataBase.h>

#include <oskan/core/AllocationSite.h>

namespace Oskan {
namespace DataFlow {

MetaDataBase::MetaDataBase(const String& name, const String& nameSpace, const String& vendor)
    : name_(OSKAN_ALLOCATING(name)),
      nameSpace_(OSKAN_ALLOCATING(nameSpace)),
      vendor_(OSKAN_ALLOCATING(vendor)),
      version_(0),
      bHasVersion_(false)
{}

MetaDataBase::MetaDataBase(const String& name, const String& nameSpace, const String& vendor, unsigned int version)
    : name_(OSKAN_ALLOCATING(name)),
      nameSpace_(OSKAN_ALLOCATING(nameSpace)),
      vendor_(OSKAN_ALLOCATING(vendor)),
      version_(version),
      bHasVersion_(true)
{}

MetaDataBase::MetaDataBase(const MetaDataBase& other)
    : name_(OSKAN_ALLOCATING(other.name_)),
      nameSpace_(OSKAN_ALLOCATING(other.nameSpace_)),
      vendor_(OSKAN_ALLOCATING(other.vendor_)),
      version_(other.version_),
      bHasVersion_(other.bHasVersion_)
{}

MetaDataBase& MetaDataBase::operator=(const MetaDataBase& other)
{
    // Copies first: a failure leaves this record as it was.
    MetaDataBase copy(other);
    // From here on nothing allocates, so the fields change together; the old texts are released
    // with `copy`. Assigning a record to itself works too.
    name_.swap(copy.name_);
    nameSpace_.swap(copy.nameSpace_);
    vendor_.swap(copy.vendor_);
    version_ = copy.version_;
    bHasVersion_ = copy.bHasVersion_;
    return *this;
}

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
    // Version 0 and no version both give 0 here, so the sorter treats such records as equivalent;
    // only hasVersion() tells them apart.
    return bHasVersion_ ? version_ : 0;
}

bool MetaDataBase::hasVersion() const
{
    return bHasVersion_;
}

} // namespace DataFlow
} // namespace Oskan
