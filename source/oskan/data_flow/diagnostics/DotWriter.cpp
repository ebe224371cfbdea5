/*
 * Forwards a stream insertion to the DOT output of NodeDebugUtils and returns the stream for
 * chaining.
 */
#include <oskan/data_flow/diagnostics/DotWriter.h>

#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <ostream>

namespace Oskan {
namespace DataFlow {

std::ostream& operator<<(std::ostream& stream, const DotWriter& writer)
{
    NodeDebugUtils::writeDot(stream, writer.pNode());
    return stream;
}

} // namespace DataFlow
} // namespace Oskan
