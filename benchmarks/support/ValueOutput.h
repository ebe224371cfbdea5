#pragma once

#include <oskan/data_flow/connectors/OutputConnector.h>

namespace OskanBench {

// An output carrying one double held inside the connector.
class ValueOutput : public Oskan::DataFlow::OutputConnector
{
public:
    explicit ValueOutput(Oskan::DataFlow::Node* node);

    const std::type_info& dataType() const override;
    void flush() override;

    // Stores the value and marks the output as holding data.
    void publish(double value);
    double value() const { return value_; }

private:
    double value_ = 0.0;
};

} // namespace OskanBench
