#pragma once

#include <oskan/core/LogicalException.h>
#include <oskan/core/SourceLocation.h>

namespace Oskan {

// A parameter or registration that cannot be accepted. `what()` and `text()` give the message.
class OSKAN_CORE_EXPORT ParameterException : public LogicalException
{
public:
    ParameterException(const char* file, int line, const char* message);
    ~ParameterException() override;

    ExceptionBase* clone() const override;
    void write(std::ostream& stream) const override;

    const char* file() const noexcept;
    int line() const noexcept;
    const char* text() const noexcept;

private:
    SourceLocation location_;
};

} // namespace Oskan
