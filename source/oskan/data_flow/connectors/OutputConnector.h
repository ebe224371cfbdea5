#pragma once

#include <oskan/data_flow/connectors/Connector.h>

namespace Oskan {
namespace DataFlow {

class InputConnector;

/// A node's output. Linked to at most one input; an output that feeds several consumers needs
/// several output connectors. Holding data (Connector::hasData) is what tells the controller
/// that the node has done its work.
class OSKAN_DATA_FLOW_EXPORT OutputConnector : public Connector
{
public:
    /// An unlinked output named `name` of `node`, without data.
    OutputConnector(String name, Node* node);
    /// Unlinks the peer input when its link names this output. The peer is read, so a one-sided
    /// link from connectWith must be cleared before the input it names is destroyed.
    ~OutputConnector() override;

    /// Called once per flush of the node's outputs, in output order: the place to let go of the
    /// data (usually unless it is bound or the keep-cache flag is set), so that the next run
    /// computes it again.
    virtual void flush() = 0;

    /// The input this output feeds, or null.
    InputConnector* connectedInput() { return pConnectedInput_; }
    /// The input this output feeds, or null.
    const InputConnector* connectedInput() const { return pConnectedInput_; }
    /// Clears the linked input's link, whichever output it names, then this output's link.
    void disconnect();

    OutputConnector& operator=(const OutputConnector&) = delete;

protected:
    /// The copy starts unconnected.
    OutputConnector(const OutputConnector& other);
    /// One-sided link for derived classes: the input is not told.
    void connectWith(InputConnector* input);

private:
    friend class InputConnector;
    friend OSKAN_DATA_FLOW_EXPORT void Connect(InputConnector& in, OutputConnector& out);

    InputConnector* pConnectedInput_;
};

} // namespace DataFlow
} // namespace Oskan
