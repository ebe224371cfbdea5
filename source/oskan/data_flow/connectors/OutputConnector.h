#pragma once

#include <oskan/core/LanguageStandard.h>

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
    /// Unlinks the peer input when the link was made by Connect or connect. A one-sided link
    /// (from connectWith) is left alone and its peer never read.
    ~OutputConnector() override;

    /// Called once per flush of the node's outputs, in output order: the place to let go of the
    /// data (usually unless it is bound or the keep-cache flag is set), so that the next run
    /// computes it again.
    virtual void flush() = 0;

    /// The input this output feeds, or null.
    ///@{
    InputConnector* connectedInput() { return pConnectedInput_; }
    const InputConnector* connectedInput() const { return pConnectedInput_; }
    ///@}
    /// Clears the linked input's link, whichever output it names, then this output's link.
    void disconnect();

    OutputConnector& operator=(const OutputConnector&) = delete;

protected:
    /// The copy starts unconnected.
    OutputConnector(const OutputConnector& other);
    /// One-sided link for derived classes: the input is not told. A Connect link of this output
    /// becomes one-sided on the input's side.
    void connectWith(InputConnector* input);

private:
    friend class InputConnector;
    friend OSKAN_DATA_FLOW_EXPORT void Connect(InputConnector& in, OutputConnector& out);

    // Clears this output's link. When the link was mutual, the input keeps naming this output,
    // one-sidedly from then on.
    void clearLink();

    InputConnector* pConnectedInput_;
    // True while this output and its input name each other through a link made by Connect; see
    // InputConnector.
    bool bMutualLink_;
};

} // namespace DataFlow
} // namespace Oskan
