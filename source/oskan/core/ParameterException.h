#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/LocatedException.h>

namespace Oskan {

/// A parameter or registration that cannot be accepted, for example a node type registered
/// twice ("!bDuplicate"). `what()` and `text()` give the message verbatim; `write` gives
/// "ParameterException at file:line: message".
class OSKAN_CORE_EXPORT ParameterException : public LocatedException
{
public:
    /// The refusal described by `message`, raised at `file` and `line`.
    ParameterException(const char* file, int line, const char* message);
    /// As above, with where it happened beyond the file and line: `context` ("node Blur [0],
    /// input source"), which context() returns. A `context` that cannot be copied for lack of
    /// memory is left out; the exception is the same.
    ParameterException(const char* file, int line, const char* message, const char* context);
    /// Releases the texts.
    ~ParameterException() override;

    /// A new copy, made with the core allocation; the caller owns it.
    ExceptionBase* clone() const override;
};

} // namespace Oskan
