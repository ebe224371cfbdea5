#pragma once

#include "parameters/ParameterInputConnector.h"

#include <oskan/core/Allocation.h>
#include <oskan/core/OskanAllocator.h>
#include <oskan/core/OskanDeleter.h>
#include <oskan/data_flow/parameters/ParameterBase.h>

#include <boost/shared_ptr.hpp>

namespace ImagePipeline {

// What every parameter of the pipeline shares: a value of type T, its change tracking through
// the two dirty flags, copying and comparing. `Derived` (the concrete parameter class) says which
// values it accepts (`accepts`) and how its value reads and writes as text.
template <class Derived, class T>
class ValueParameter : public Oskan::DataFlow::ParameterBase
{
public:
    using ValueType = T;

    const T& value() const { return value_; }

    // False (value unchanged) when the derived class does not accept `value`; a change raises
    // both dirty flags.
    bool set(const T& value)
    {
        if (!self().accepts(value))
            return false;
        if (value != value_)
        {
            value_ = value;
            bDirty_ = true;
            bDirtyLumivex_ = true;
        }
        return true;
    }

    // [guide:duplicate]
    boost::shared_ptr<Oskan::DataFlow::ParameterBase> duplicate() const override
    {
        return boost::shared_ptr<Oskan::DataFlow::ParameterBase>(
            OSKAN_NEW Derived(self()), Oskan::OskanDeleter<Oskan::DataFlow::ParameterBase>(),
            Oskan::OskanAllocator<Derived>());
    }
    // [guide:end]

    bool assign(const Oskan::DataFlow::ParameterBase& source) override
    {
        const auto* same = dynamic_cast<const Derived*>(&source);
        return same != nullptr && set(same->value_);
    }

    bool equals(const Oskan::DataFlow::ParameterBase& other) const override
    {
        const auto* same = dynamic_cast<const Derived*>(&other);
        return same != nullptr && same->value_ == value_;
    }

    Oskan::DataFlow::InputConnector* createInputConnector(Oskan::DataFlow::Node* node) override
    {
        return new ParameterInputConnector<Derived>(static_cast<Derived&>(*this), node);
    }

protected:
    ValueParameter(const Oskan::DataFlow::String& name, const Oskan::DataFlow::String& description, const T& value)
        : ParameterBase(name, description), value_(value)
    {
    }
    ValueParameter(const ValueParameter& other) = default;

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }

    T value_;
};

} // namespace ImagePipeline
