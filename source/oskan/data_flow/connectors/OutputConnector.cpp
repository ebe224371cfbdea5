/*
 * Manages the output's side of a link, mirroring InputConnector: Connect fills in both sides,
 * connectWith this one alone, and clearLink drops the mutual flag on both.
 */
#include <oskan/data_flow/connectors/OutputConnector.h>

#include <oskan/data_flow/connectors/InputConnector.h>

#include <utility>

namespace Oskan {
namespace DataFlow {

OutputConnector::OutputConnector(String name, Node* node)
    : Connector(std::move(name), node), pConnectedInput_(nullptr), bMutualLink_(false)
{}

OutputConnector::OutputConnector(const OutputConnector& other)
    : Connector(other), pConnectedInput_(nullptr), bMutualLink_(false)
{}

OutputConnector::~OutputConnector()
{
    if (bMutualLink_)
        pConnectedInput_->clearLink();
}

void OutputConnector::disconnect()
{
    if (pConnectedInput_ != nullptr)
        pConnectedInput_->clearLink();
    clearLink();
}

void OutputConnector::connectWith(InputConnector* input)
{
    // Clearing first makes a former mutual input drop its flag; otherwise that input's destructor
    // would later clear the new link set here.
    clearLink();
    pConnectedInput_ = input;
}

void OutputConnector::clearLink()
{
    // A mutual link's input is alive: its destructor would have cleared this link.
    if (bMutualLink_)
        pConnectedInput_->bMutualLink_ = false;
    // The former input's own pointer is left as it is; disconnect clears that side as well.
    pConnectedInput_ = nullptr;
    bMutualLink_ = false;
}

} // namespace DataFlow
} // namespace Oskan
