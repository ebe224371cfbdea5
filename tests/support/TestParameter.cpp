/*
 * Implements an int parameter whose copies and failures a test can steer through an optional
 * probe. Duplicates keep the same probe pointer, so the probe must outlive them all, and its
 * counters cover the whole family. Both assign and read store through setValue, which marks the
 * parameter dirty.
 */
#include "support/TestParameter.h"

#include "support/TestConnectors.h"

#include <oskan/core/Allocation.h>
#include <oskan/core/AllocationSite.h>
#include <oskan/core/OskanAllocator.h>
#include <oskan/core/OskanDeleter.h>

#include <istream>
#include <ostream>

namespace OskanTest {

TestParameter::TestParameter(const String& name, int value, ParameterProbe* probe, const String& description)
    : ParameterBase(name, description), value_(value), probe_(probe)
{}

TestParameter::~TestParameter()
{
    if (probe_ != nullptr)
        ++probe_->destroyed;
}

boost::shared_ptr<Oskan::DataFlow::ParameterBase> TestParameter::duplicate() const
{
    // The count rises before the comparison, so a failing call is counted too: with
    // failOnDuplicateCall at 2, the first call compares 1 and passes, the second throws. A setting
    // of 0 never matches a count that starts at 1.
    if (probe_ != nullptr && ++probe_->duplicateCalls == probe_->failOnDuplicateCall)
        throw ParameterFailure("duplicate");
    using Pointer = boost::shared_ptr<ParameterBase>;
    using Deleter = Oskan::OskanDeleter<ParameterBase>;
    using Allocator = Oskan::OskanAllocator<ParameterBase>;
    TestParameter* copy = OSKAN_NEW TestParameter(*this);
    return OSKAN_ALLOCATING(Pointer(copy, Deleter(), Allocator()));
}

bool TestParameter::assign(const ParameterBase& source)
{
    const TestParameter* other = dynamic_cast<const TestParameter*>(&source);
    if (other == nullptr)
        return false;
    setValue(other->value_);
    return true;
}

Oskan::DataFlow::InputConnector* TestParameter::createInputConnector(Oskan::DataFlow::Node* node)
{
    if (probe_ != nullptr && probe_->failCreateInputConnector)
        throw ParameterFailure("createInputConnector");
    return new TestInput(name(), node);
}

void TestParameter::write(std::ostream& stream) const
{
    stream << name() << "=" << value_;
}

bool TestParameter::read(std::istream& stream)
{
    int parsed = 0;
    // Parsing into a local keeps the old value and flags when the stream holds no int.
    if (!(stream >> parsed))
        return false;
    setValue(parsed);
    return true;
}

bool TestParameter::equals(const ParameterBase& other) const
{
    const TestParameter* same = dynamic_cast<const TestParameter*>(&other);
    // Only type and value count; names may differ.
    return same != nullptr && same->value_ == value_;
}

void TestParameter::setValue(int value)
{
    // The flags are raised even when the new value equals the old one.
    value_ = value;
    bDirty_ = true;
    bDirtyLumivex_ = true;
}

} // namespace OskanTest
