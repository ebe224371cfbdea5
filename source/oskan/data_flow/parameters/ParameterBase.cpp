/*
 * Keeps what every parameter has in common, a name, a description and two separately cleared dirty
 * flags, while the value and its handling are left to derived classes through virtual methods.
 */
#include <oskan/data_flow/parameters/ParameterBase.h>

#include <oskan/core/AllocationSite.h>

#include <ostream>

namespace Oskan {
namespace DataFlow {

// Both flags start raised, so a new parameter is reported as changed at the first query.
ParameterBase::ParameterBase(const String& name, const String& description)
    : bDirty_(true), bDirtyLumivex_(true), name_(OSKAN_ALLOCATING(name)), description_(OSKAN_ALLOCATING(description))
{}

// The flags are copied as they stand, so a copy of a clean parameter starts clean.
ParameterBase::ParameterBase(const ParameterBase& other)
    : bDirty_(other.bDirty_),
      bDirtyLumivex_(other.bDirtyLumivex_),
      name_(OSKAN_ALLOCATING(other.name_)),
      description_(OSKAN_ALLOCATING(other.description_))
{}

ParameterBase::~ParameterBase() = default;

String ParameterBase::name() const
{
    return OSKAN_ALLOCATING(name_);
}

String ParameterBase::description() const
{
    return OSKAN_ALLOCATING(description_);
}

bool ParameterBase::isDirty() const
{
    return bDirty_;
}

void ParameterBase::setClean()
{
    bDirty_ = false;
}

bool ParameterBase::isDirtyLumivex() const
{
    return bDirtyLumivex_;
}

void ParameterBase::setCleanLumivex()
{
    bDirtyLumivex_ = false;
}

// The virtual duplicate yields an object of the derived class; only that copy is renamed, and this
// parameter keeps its name.
boost::shared_ptr<ParameterBase> ParameterBase::clone(const String& newName) const
{
    // Should the renaming throw, `copy` goes out of scope and its own deleter releases it.
    boost::shared_ptr<ParameterBase> copy = duplicate();
    OSKAN_ALLOCATING(copy->name_ = newName);
    return copy;
}

std::ostream& operator<<(std::ostream& stream, const ParameterBase& parameter)
{
    parameter.write(stream);
    return stream;
}

} // namespace DataFlow
} // namespace Oskan
