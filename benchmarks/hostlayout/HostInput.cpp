/*
 * Reports std::uint64_t as the data type, the same as HostOutput and the type value() casts to.
 */
#include "HostInput.h"

#include <cstdint>
#include <typeinfo>

namespace OskanBench {

HostInput::HostInput(Oskan::DataFlow::Node* node) : InputConnector("in", node)
{
}

const std::type_info& HostInput::dataType() const
{
    return typeid(std::uint64_t);
}

void HostInput::preProcess()
{
}

void HostInput::postProcess()
{
}

void HostInput::flush()
{
}

} // namespace OskanBench
