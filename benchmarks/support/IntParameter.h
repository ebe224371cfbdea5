#pragma once

#include <oskan/data_flow/parameters/ParameterBase.h>

namespace OskanBench {

// An int-valued parameter whose duplicates come from the core allocation, as a host's would.
class IntParameter : public Oskan::DataFlow::ParameterBase
{
public:
    IntParameter(const Oskan::DataFlow::String& name, int value);

    boost::shared_ptr<ParameterBase> duplicate() const override;
    bool assign(const ParameterBase& source) override;
    Oskan::DataFlow::InputConnector* createInputConnector(Oskan::DataFlow::Node* node) override;
    void write(std::ostream& stream) const override;
    bool read(std::istream& stream) override;
    bool equals(const ParameterBase& other) const override;

private:
    IntParameter(const IntParameter& other) = default;

    int value_;
};

} // namespace OskanBench
