#include <oskan/data_flow/parameters/ParameterBase.h>

#include <ostream>

namespace Oskan {
namespace DataFlow {

ParameterBase::ParameterBase(const String& name, const String& description)
    : bDirty_(true), bDirtyLumivex_(true), name_(name), description_(description)
{
}

ParameterBase::ParameterBase(const ParameterBase& other) = default;

ParameterBase::~ParameterBase() = default;

String ParameterBase::name() const
{
    return name_;
}

String ParameterBase::description() const
{
    return description_;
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

boost::shared_ptr<ParameterBase> ParameterBase::clone(const String& newName) const
{
    // Should the renaming throw, `copy` goes out of scope and its own deleter releases it.
    boost::shared_ptr<ParameterBase> copy = duplicate();
    copy->name_ = newName;
    return copy;
}

std::ostream& operator<<(std::ostream& stream, const ParameterBase& parameter)
{
    parameter.write(stream);
    return stream;
}

} // namespace DataFlow
} // namespace Oskan
