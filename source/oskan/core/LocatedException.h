#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/LogicalException.h>
#include <oskan/core/SourceLocation.h>

#include <stdexcept>

namespace Oskan {

/// A logical exception raised at a known place: the common base of InternalException and
/// ParameterException.
class OSKAN_CORE_EXPORT LocatedException : public LogicalException
{
public:
    /// Releases the texts.
    ~LocatedException() override;

    /// Writes "<kind> at file:line: text", the kind naming the class.
    void write(std::ostream& stream) const override;

    /// The source file the exception was raised in.
    const char* file() const noexcept;
    /// The source line the exception was raised at.
    int line() const noexcept;
    /// The text, verbatim; the same as `what()`.
    const char* text() const noexcept;
    /// Where the failure happened, beyond the file and line, as the thrower described it (the
    /// node and input of a graph walk's check, the record of a librarian's refusal, the parameter
    /// whose value was refused); empty when none was given or it could not be copied for lack of
    /// memory. `what()` never includes it; Kit::describeException() renders both on one line.
    const char* context() const noexcept;

protected:
    /// An exception with `text`, raised at `file` and `line`; `kind` names the class in `write`
    /// and must be a string literal.
    LocatedException(const char* kind, const char* file, int line, const char* text);
    /// As above, with `context` (a null `context` is an empty one).
    LocatedException(const char* kind, const char* file, int line, const char* text, const char* context);

private:
    const char* kind_;
    SourceLocation location_;
    std::runtime_error context_;
};

} // namespace Oskan
