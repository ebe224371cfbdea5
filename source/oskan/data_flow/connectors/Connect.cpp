#include <oskan/data_flow/connectors/Connect.h>

#include <oskan/core/Check.h>

namespace Oskan {
namespace DataFlow {

void Connect(InputConnector& in, OutputConnector& out)
{
    OSKAN_CHECK(ConnectorsAreCompatible(out, in));
    // Former partners of either side are left unconnected.
    in.disconnect();
    out.disconnect();
    in.pConnectedOutput_ = &out;
    out.pConnectedInput_ = &in;
    in.bMutualLink_ = true;
    out.bMutualLink_ = true;
}

void Connect(OutputConnector& out, InputConnector& in)
{
    Connect(in, out);
}

} // namespace DataFlow
} // namespace Oskan
