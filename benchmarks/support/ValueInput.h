#pragma once

#include <oskan/data_flow/connectors/InputConnector.h>

namespace OskanBench {

// An input reading the double of the ValueOutput it is linked to. Its hooks do nothing, so
// a run measures the framework's protocol rather than connector work.
class ValueInput : public Oskan::DataFlow::InputConnector
{
public:
    explicit ValueInput(Oskan::DataFlow::Node* node);

    const std::type_info& dataType() const override;
    void preProcess() override;
    void postProcess() override;
    void flush() override;

    double value() const;
};

} // namespace OskanBench
