/*
 * Flushing drops only the pointer; the node's accumulator keeps its value and feeds the next run.
 */
#include "HostOutput.h"

#include <cstdint>
#include <typeinfo>

namespace OskanBench {

HostOutput::HostOutput(Oskan::DataFlow::Node* node) : OutputConnector("out", node)
{
}

const std::type_info& HostOutput::dataType() const
{
    return typeid(std::uint64_t);
}

void HostOutput::flush()
{
    setDataPtr(nullptr);
}

} // namespace OskanBench
