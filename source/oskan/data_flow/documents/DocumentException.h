#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>

#include <oskan/core/ParameterException.h>

namespace Oskan {
namespace DataFlow {

/// A graph document that cannot be loaded or a graph that cannot be saved as one. The text names
/// the place and the reason, for instance `node "blur", field "parameters.sigma": sigma must be
/// greater than 0`; `write` gives "ParameterException at file:line: text".
class OSKAN_DATA_FLOW_EXPORT DocumentException : public ParameterException
{
public:
    /// The refusal described by `message`, raised at `file` and `line`.
    DocumentException(const char* file, int line, const char* message);
    /// Releases the texts.
    ~DocumentException() override;

    /// A new copy, made with the core allocation; the caller owns it.
    ExceptionBase* clone() const override;
};

} // namespace DataFlow
} // namespace Oskan
