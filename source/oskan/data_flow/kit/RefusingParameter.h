#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/String.h>
#include <oskan/data_flow/parameters/ParameterBase.h>

namespace Oskan {
namespace DataFlow {
namespace Kit {

/// A parameter that says why it refused its last value: the base of ValueParameter<T> whatever
/// its `T`, so that code that holds a ParameterBase (a graph document's loader, a host's editor)
/// can show the reason after read() or assign() answered false.
class OSKAN_DATA_FLOW_EXPORT RefusingParameter : public ParameterBase
{
public:
    /// Destroys the name and the description.
    ~RefusingParameter() override;

    /// Why the last change of the value was refused, as a sentence that starts with the
    /// parameter's name; empty when the last change was accepted.
    virtual const String& refusal() const = 0;

protected:
    /// A parameter named `name`; both dirty flags are set.
    RefusingParameter(const String& name, const String& description) : ParameterBase(name, description) {}
    /// Copies name, description and dirty flags; for duplicate().
    RefusingParameter(const RefusingParameter& other) = default;
};

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
