#pragma once

#include <oskan/core/Export.h>

#include <exception>
#include <iosfwd>
#include <stdexcept>

namespace Oskan {

// Base of every exception the Oskan libraries throw. Copies never throw: the text is held in a
// reference-counted standard string.
class OSKAN_CORE_EXPORT ExceptionBase : public std::exception
{
public:
    ExceptionBase();
    explicit ExceptionBase(const char* message);
    ~ExceptionBase() override;

    const char* what() const noexcept override;
    // A new copy of the most-derived object, made with the core allocation; the caller owns it
    // (release it with OSKAN_DELETE or an OskanDeleter).
    virtual ExceptionBase* clone() const;
    virtual void write(std::ostream& stream) const;

private:
    std::runtime_error message_;
};

} // namespace Oskan
