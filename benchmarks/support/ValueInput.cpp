/*
 * Reads the linked output's double in place, without a copy of its own.
 */
#include "ValueInput.h"

#include <oskan/data_flow/connectors/OutputConnector.h>

#include <typeinfo>

namespace OskanBench {

ValueInput::ValueInput(Oskan::DataFlow::Node* node) : InputConnector("in", node) {}

const std::type_info& ValueInput::dataType() const
{
    return typeid(double);
}

void ValueInput::preProcess() {}

void ValueInput::postProcess() {}

void ValueInput::flush() {}

double ValueInput::value() const
{
    // The cast is unchecked: the linked producer must have published a double and not been flushed
    // since.
    return *static_cast<const double*>(connectedOutput()->data());
}

} // namespace OskanBench
