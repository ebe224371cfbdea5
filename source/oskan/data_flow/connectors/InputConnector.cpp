#include <oskan/data_flow/connectors/InputConnector.h>

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/connectors/OutputConnector.h>

#include <utility>

namespace Oskan {
namespace DataFlow {

InputConnector::InputConnector(String name, Node* node) : Connector(std::move(name), node), pConnectedOutput_(nullptr)
{
}

InputConnector::InputConnector(const InputConnector& other)
    : Connector(other), pConnectedOutput_(other.pConnectedOutput_)
{
}

InputConnector::~InputConnector()
{
    if (pConnectedOutput_ != nullptr && pConnectedOutput_->pConnectedInput_ == this)
        pConnectedOutput_->pConnectedInput_ = nullptr;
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
    if (pConnectedOutput_ != nullptr)
        pConnectedOutput_->pConnectedInput_ = nullptr;
    pConnectedOutput_ = nullptr;
}

void InputConnector::connectWith(OutputConnector* output)
{
    pConnectedOutput_ = output;
}

} // namespace DataFlow
} // namespace Oskan
