#pragma once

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
    /// The copy reads from the same output; that output's own link still names the original.
    InputConnector(const InputConnector& other);
    /// Unlinks the peer output when its link names this input (a safeguard against a dangling
    /// pointer); a one-sided link from a copy is left alone. The peer is read, so a one-sided link
    /// (from a copy or connectWith) must be cleared before the output it names is destroyed.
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
    OutputConnector* connectedOutput() { return pConnectedOutput_; }
    /// The output this input reads from, or null.
    const OutputConnector* connectedOutput() const { return pConnectedOutput_; }
    /// True when the linked output holds data; false when unconnected.
    bool dataAvailable() const { return pConnectedOutput_ != nullptr && pConnectedOutput_->hasData(); }
    /// Links this input to `output` with Connect (null disconnects). Never throws: false when
    /// linking failed, with the links as they were.
    bool connect(OutputConnector* output);
    /// Clears the linked output's link, whichever input it names, then this input's link.
    void disconnect();

    InputConnector& operator=(const InputConnector&) = delete;

protected:
    /// One-sided link for derived classes: the output is not told.
    void connectWith(OutputConnector* output);

private:
    friend class OutputConnector;
    friend OSKAN_DATA_FLOW_EXPORT void Connect(InputConnector& in, OutputConnector& out);

    OutputConnector* pConnectedOutput_;
};

} // namespace DataFlow
} // namespace Oskan
