/*
 * Implements the framework's parameter interface for a single int, with type checks wherever
 * another parameter comes in.
 */
#include "IntParameter.h"

#include <oskan/core/Allocation.h>
#include <oskan/core/OskanAllocator.h>
#include <oskan/core/OskanDeleter.h>

#include <istream>
#include <ostream>

namespace OskanBench {

IntParameter::IntParameter(const Oskan::DataFlow::String& name, int value) : ParameterBase(name, name), value_(value) {}

boost::shared_ptr<Oskan::DataFlow::ParameterBase> IntParameter::duplicate() const
{
    // The block comes from OSKAN_NEW, so the matching deleter has to release it; the allocator
    // serves the pointer's count record.
    return boost::shared_ptr<ParameterBase>(OSKAN_NEW IntParameter(*this), Oskan::OskanDeleter<ParameterBase>(),
                                            Oskan::OskanAllocator<ParameterBase>());
}

bool IntParameter::assign(const ParameterBase& source)
{
    // A parameter of another type gives false and leaves the value unchanged.
    const auto* other = dynamic_cast<const IntParameter*>(&source);
    if (other == nullptr)
        return false;
    value_ = other->value_;
    return true;
}

Oskan::DataFlow::InputConnector* IntParameter::createInputConnector(Oskan::DataFlow::Node*)
{
    return nullptr;
}

void IntParameter::write(std::ostream& stream) const
{
    stream << name() << "=" << value_;
}

bool IntParameter::read(std::istream& stream)
{
    // Text that is not a number gives false and also sets value_ to 0.
    return static_cast<bool>(stream >> value_);
}

bool IntParameter::equals(const ParameterBase& other) const
{
    const auto* same = dynamic_cast<const IntParameter*>(&other);
    // Names are not compared, only type and value.
    return same != nullptr && same->value_ == value_;
}

} // namespace OskanBench
