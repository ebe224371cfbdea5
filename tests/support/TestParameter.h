#pragma once

#include <oskan/data_flow/parameters/ParameterBase.h>

#include <iosfwd>
#include <stdexcept>

namespace OskanTest {

using Oskan::DataFlow::String;

// Thrown by TestParameter::duplicate or createInputConnector when told to fail.
struct ParameterFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Counters and failure switches that a TestParameter shares with every duplicate made of it.
struct ParameterProbe
{
    int duplicateCalls = 0;
    // The duplicate call (counted from 1) that throws ParameterFailure; 0 means none.
    int failOnDuplicateCall = 0;
    bool failCreateInputConnector = false;
    int destroyed = 0;
};

// An int-valued parameter. Duplicates come from the core allocation and are released through
// it; createInputConnector makes an int TestInput with the parameter's name.
class TestParameter : public Oskan::DataFlow::ParameterBase
{
public:
    explicit TestParameter(const String& name, int value = 0, ParameterProbe* probe = nullptr,
                           const String& description = String());
    ~TestParameter() override;

    boost::shared_ptr<ParameterBase> duplicate() const override;
    bool assign(const ParameterBase& source) override;
    Oskan::DataFlow::InputConnector* createInputConnector(Oskan::DataFlow::Node* node) override;
    // "<name>=<value>"
    void write(std::ostream& stream) const override;
    bool read(std::istream& stream) override;
    bool equals(const ParameterBase& other) const override;

    int value() const { return value_; }
    // Stores the value and raises both dirty flags.
    void setValue(int value);

private:
    TestParameter(const TestParameter& other) = default;

    int value_;
    ParameterProbe* probe_;
};

} // namespace OskanTest
