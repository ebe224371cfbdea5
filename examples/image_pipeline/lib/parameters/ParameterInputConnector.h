#pragma once

#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/core/ParameterException.h>

#include <oskan/data_flow/connectors/InputConnector.h>

#include <string>
#include <typeinfo>

namespace ImagePipeline {

// The input that Node::convertToConnector adds for a parameter: before the node works, the
// parameter takes the value (of the parameter's value type) that the linked output holds. An
// unlinked input or an output without data leaves the parameter as it is.
template <class Parameter>
class ParameterInputConnector : public Oskan::DataFlow::InputConnector
{
public:
    using ValueType = typename Parameter::ValueType;

    ParameterInputConnector(Parameter& parameter, Oskan::DataFlow::Node* node)
        : InputConnector(parameter.name(), node), parameter_(parameter)
    {
    }

    const std::type_info& dataType() const override { return typeid(ValueType); }

    void preProcess() override
    {
        const Oskan::DataFlow::OutputConnector* producer = connectedOutput();
        if (producer == nullptr || !producer->hasData())
            return;
        if (!parameter_.set(*static_cast<const ValueType*>(producer->data())))
        {
            const std::string message = "value out of range for parameter " + std::string(name().c_str());
            throw Oskan::ParameterException(__FILE__, __LINE__, message.c_str());
        }
    }

    void postProcess() override {}
    void flush() override {}

private:
    Parameter& parameter_;
};

} // namespace ImagePipeline
