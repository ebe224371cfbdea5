#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/kit/TypedInputConnector.h>

#include <oskan/core/ParameterException.h>

namespace Oskan {
namespace DataFlow {
namespace Kit {

template <class T>
class ValueParameter;

/// The input that Node::convertToConnector adds for a ValueParameter: before the node works
/// (in preProcess), the parameter takes the value that the linked output offers.
///
/// It is made by ValueParameter::createInputConnector, bears the parameter's name, carries
/// `T`, and belongs to the parameter, which destroys it with itself. The value goes through
/// ValueParameter::set, so that the parameter's check applies and both dirty flags are raised
/// only when the value changed. An input whose producer offers no value leaves the parameter as
/// it is. Like every input, it must be linked before the controller's walk reaches its node.
/// @tparam T the parameter's value type.
template <class T>
class ParameterInputConnector : public TypedInputConnector<T>
{
public:
    /// An input of `node` for `parameter`, named after it.
    ParameterInputConnector(ValueParameter<T>& parameter, Node* node)
        : TypedInputConnector<T>(parameter.name(), node), parameter_(parameter)
    {}
    ParameterInputConnector(const ParameterInputConnector&) = delete;
    ParameterInputConnector& operator=(const ParameterInputConnector&) = delete;

    /// The parameter this input sets.
    ValueParameter<T>& parameter() const { return parameter_; }

    /// Sets the parameter to the producer's value, if it offers one.
    /// @throws ParameterException with the parameter's refusal() as its text when the
    /// parameter's check refuses the value; the parameter keeps its value then.
    void preProcess() override
    {
        const T* value = this->valueOrNull();
        if (value != nullptr && !parameter_.set(*value))
            throw ParameterException(__FILE__, __LINE__, parameter_.refusal().c_str());
    }

private:
    ValueParameter<T>& parameter_;
};

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
