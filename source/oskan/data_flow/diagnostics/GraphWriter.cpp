/*
 * Forwards a stream insertion to the text dump of NodeDebugUtils and returns the stream for
 * chaining.
 */
#include <oskan/data_flow/diagnostics/GraphWriter.h>

#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <ostream>

namespace Oskan {
namespace DataFlow {

std::ostream& operator<<(std::ostream& stream, const GraphWriter& writer)
{
    NodeDebugUtils::writeGraph(stream, writer.pNode());
    return stream;
}

} // namespace DataFlow
} // namespace Oskan
