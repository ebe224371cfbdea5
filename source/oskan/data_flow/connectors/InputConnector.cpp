/*
 * Manages the input's side of a link to one output. Connect fills in both sides and sets both
 * mutual flags, while connectWith and the copy constructor fill in this side alone. Clearing a
 * mutual link drops both flags, which is how the destructor knows whether the output still points
 * back here.
 */
#include <oskan/data_flow/connectors/InputConnector.h>

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/connectors/OutputConnector.h>

#include <utility>

namespace Oskan {
namespace DataFlow {

InputConnector::InputConnector(String name, Node* node)
    : Connector(std::move(name), node), pConnectedOutput_(nullptr), bMutualLink_(false)
{}

InputConnector::InputConnector(const InputConnector& other)
    : Connector(other), pConnectedOutput_(other.pConnectedOutput_), bMutualLink_(false)
{}

InputConnector::~InputConnector()
{
    // The output's clearLink writes to this input's bMutualLink_, which is still valid because
    // members outlive the destructor's body.
    if (bMutualLink_)
        pConnectedOutput_->clearLink();
}

bool InputConnector::canConnect(OutputConnector* output)
{
    return output != nullptr && ConnectorsAreCompatible(*this, *output);
}

bool InputConnector::connect(OutputConnector* output)
{
    if (output == nullptr)
    {
        disconnect();
        return true;
    }
    try
    {
        // Connect checks the types before it unlinks anything, so a refusal leaves both sides'
        // former links in place.
        Connect(*this, *output);
    }
    catch (...)
    {
        return false;
    }
    return true;
}

void InputConnector::disconnect()
{
    // The output's side is cleared first, because clearLink below forgets which output that was.
    if (pConnectedOutput_ != nullptr)
        pConnectedOutput_->clearLink();
    clearLink();
}

void InputConnector::connectWith(OutputConnector* output)
{
    clearLink();
    pConnectedOutput_ = output;
}

void InputConnector::clearLink()
{
    // A mutual link's output is alive: its destructor would have cleared this link.
    if (bMutualLink_)
        pConnectedOutput_->bMutualLink_ = false;
    pConnectedOutput_ = nullptr;
    bMutualLink_ = false;
}

} // namespace DataFlow
} // namespace Oskan
