#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/Export.h>

#include <exception>
#include <iosfwd>
#include <stdexcept>

namespace Oskan {

/// Base of every exception the Oskan libraries throw; catch them by reference through it or
/// through std::exception. Copies never throw: the text is held in a reference-counted standard
/// string.
class OSKAN_CORE_EXPORT ExceptionBase : public std::exception
{
public:
    /// An exception with the text "Oskan exception".
    ExceptionBase();
    /// An exception with the text `message` (a null `message` gives an empty text).
    explicit ExceptionBase(const char* message);
    /// Releases the text.
    ~ExceptionBase() override;

    /// The text, verbatim.
    const char* what() const noexcept override;
    /// A new copy of the most-derived object, made with the core allocation; the caller owns it
    /// (release it with OSKAN_DELETE or an OskanDeleter).
    virtual ExceptionBase* clone() const;
    /// Writes the exception as text; here, `what()`.
    virtual void write(std::ostream& stream) const;

private:
    std::runtime_error message_;
};

} // namespace Oskan
