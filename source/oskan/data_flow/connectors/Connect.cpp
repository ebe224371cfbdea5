#include <oskan/data_flow/connectors/Connect.h>

#include <oskan/core/Check.h>

namespace Oskan {
namespace DataFlow {

void Connect(InputConnector& in, OutputConnector& out)
{
    OSKAN_CHECK(ConnectorsAreCompatible(out, in));
    in.disconnect();
    if (out.pConnectedInput_ != nullptr)
        out.pConnectedInput_->pConnectedOutput_ = nullptr;
    in.pConnectedOutput_ = &out;
    out.pConnectedInput_ = &in;
}

void Connect(OutputConnector& out, InputConnector& in)
{
    Connect(in, out);
}

} // namespace DataFlow
} // namespace Oskan
