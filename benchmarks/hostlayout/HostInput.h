#pragma once

#include <oskan/data_flow/connectors/InputConnector.h>

#include <cstdint>

namespace OskanBench {

// An input of a host node, reading the 64-bit value its linked output points at. Its hooks do
// nothing.
class HostInput : public Oskan::DataFlow::InputConnector
{
public:
    explicit HostInput(Oskan::DataFlow::Node* node);

    const std::type_info& dataType() const override;
    void preProcess() override;
    void postProcess() override;
    void flush() override;

    std::uint64_t value() const { return *static_cast<const std::uint64_t*>(connectedOutput()->data()); }
};

} // namespace OskanBench
