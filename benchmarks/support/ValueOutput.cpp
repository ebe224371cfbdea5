/*
 * Signals data through the pointer to its own value_.
 */
#include "ValueOutput.h"

#include <typeinfo>

namespace OskanBench {

ValueOutput::ValueOutput(Oskan::DataFlow::Node* node) : OutputConnector("out", node) {}

const std::type_info& ValueOutput::dataType() const
{
    return typeid(double);
}

void ValueOutput::flush()
{
    // Only the pointer is cleared; value() still returns the last number.
    setDataPtr(nullptr);
}

void ValueOutput::publish(double value)
{
    value_ = value;
    setDataPtr(&value_);
}

} // namespace OskanBench
