#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/connectors/Connector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>

namespace Oskan {
namespace DataFlow {

/// A node's input. Linked to at most one output, whose data the node reads while it works.
class OSKAN_DATA_FLOW_EXPORT InputConnector : public Connector
{
public:
    /// An unlinked input named `name` of `node`.
    InputConnector(String name, Node* node);
    /// The copy reads from the same output; that output's own link still names the original. The
    /// copy's link is one-sided.
    InputConnector(const InputConnector& other);
    /// Unlinks the peer output when the link was made by Connect or connect (a safeguard against
    /// a dangling pointer). A one-sided link (from a copy or connectWith) is left alone and its
    /// peer never read, since that peer may already be gone.
    ~InputConnector() override;

    /// Called once per processing of the node, in input order, before its work.
    virtual void preProcess() = 0;
    /// Called once per processing of the node, in input order, after its work.
    virtual void postProcess() = 0;
    /// False for a null output, else the compatibility rule. Changes nothing; connect() and
    /// Connect() do not ask it.
    virtual bool canConnect(OutputConnector* output);
    /// Called once per flush of the node's inputs, in input order.
    virtual void flush() = 0;

    /// The output this input reads from, or null.
    ///@{
    OutputConnector* connectedOutput() { return pConnectedOutput_; }
    const OutputConnector* connectedOutput() const { return pConnectedOutput_; }
    ///@}
    /// True when the linked output holds data; false when unconnected.
    bool dataAvailable() const { return pConnectedOutput_ != nullptr && pConnectedOutput_->hasData(); }
    /// Links this input to `output` with Connect (null disconnects). Never throws: false when
    /// linking failed, with the links as they were.
    bool connect(OutputConnector* output);
    /// Clears the linked output's link, whichever input it names, then this input's link.
    void disconnect();

    InputConnector& operator=(const InputConnector&) = delete;

protected:
    /// One-sided link for derived classes: the output is not told. A Connect link of this input
    /// becomes one-sided on the output's side.
    void connectWith(OutputConnector* output);

private:
    friend class OutputConnector;
    friend OSKAN_DATA_FLOW_EXPORT void Connect(InputConnector& in, OutputConnector& out);

    // Clears this input's link. When the link was mutual, the output keeps naming this input,
    // one-sidedly from then on.
    void clearLink();

    OutputConnector* pConnectedOutput_;
    // True while this input and its output name each other through a link made by Connect.
    // Only then may an unlink or the destructor touch the output: the peer of a one-sided link
    // may be destroyed at any time. Both sides' flags change together.
    bool bMutualLink_;
};

} // namespace DataFlow
} // namespace Oskan
