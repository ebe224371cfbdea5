#pragma once

#include <oskan/data_flow/connectors/Connector.h>

namespace Oskan {
namespace DataFlow {

class InputConnector;

// A node's output. Linked to at most one input; an output that feeds several consumers needs
// several output connectors.
class OSKAN_DATA_FLOW_EXPORT OutputConnector : public Connector
{
public:
    OutputConnector(String name, Node* node);
    // Unlinks the peer input when its link names this output. The peer is read, so a one-sided
    // link from connectWith must be cleared before the input it names is destroyed.
    ~OutputConnector() override;

    // Called once per flush of the node's outputs, in output order.
    virtual void flush() = 0;

    InputConnector* connectedInput() { return pConnectedInput_; }
    const InputConnector* connectedInput() const { return pConnectedInput_; }
    void disconnect();

    OutputConnector& operator=(const OutputConnector&) = delete;

protected:
    // The copy starts unconnected.
    OutputConnector(const OutputConnector& other);
    // One-sided link for derived classes: the input is not told.
    void connectWith(InputConnector* input);

private:
    friend class InputConnector;
    friend OSKAN_DATA_FLOW_EXPORT void Connect(InputConnector& in, OutputConnector& out);

    InputConnector* pConnectedInput_;
};

} // namespace DataFlow
} // namespace Oskan
