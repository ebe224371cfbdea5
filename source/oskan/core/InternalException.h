#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/LocatedException.h>

namespace Oskan {

/// A broken precondition or internal check, usually thrown through the macros of Check.h.
/// `what()` and `text()` give the text of the failed condition verbatim; `file()` and `line()`
/// say where the check stands; `write` gives "InternalException at file:line: text".
class OSKAN_CORE_EXPORT InternalException : public LocatedException
{
public:
    /// The failure of the check of `condition` at `file` and `line`.
    InternalException(const char* file, int line, const char* condition);
    /// As above, with where it happened beyond the file and line: `context` ("node Blur [0],
    /// input source"), which context() returns. A `context` that cannot be copied for lack of
    /// memory is left out; the exception is the same.
    InternalException(const char* file, int line, const char* condition, const char* context);
    /// Releases the texts.
    ~InternalException() override;

    /// A new copy, made with the core allocation; the caller owns it.
    ExceptionBase* clone() const override;
};

} // namespace Oskan
