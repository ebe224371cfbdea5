#include <oskan/data_flow/connectors/OutputConnector.h>

#include <oskan/data_flow/connectors/InputConnector.h>

#include <utility>

namespace Oskan {
namespace DataFlow {

OutputConnector::OutputConnector(String name, Node* node) : Connector(std::move(name), node), pConnectedInput_(nullptr)
{
}

OutputConnector::OutputConnector(const OutputConnector& other) : Connector(other), pConnectedInput_(nullptr)
{
}

OutputConnector::~OutputConnector()
{
    if (pConnectedInput_ != nullptr && pConnectedInput_->pConnectedOutput_ == this)
        pConnectedInput_->pConnectedOutput_ = nullptr;
}

void OutputConnector::disconnect()
{
    if (pConnectedInput_ != nullptr)
        pConnectedInput_->pConnectedOutput_ = nullptr;
    pConnectedInput_ = nullptr;
}

void OutputConnector::connectWith(InputConnector* input)
{
    pConnectedInput_ = input;
}

} // namespace DataFlow
} // namespace Oskan
