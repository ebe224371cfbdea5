#pragma once

#include <oskan/data_flow/connectors/OutputConnector.h>

namespace OskanBench {

// An output of a host node, pointing at its node's accumulator once the node has run. Flushing
// sets a null data pointer.
class HostOutput : public Oskan::DataFlow::OutputConnector
{
public:
    explicit HostOutput(Oskan::DataFlow::Node* node);

    const std::type_info& dataType() const override;
    void flush() override;
};

} // namespace OskanBench
