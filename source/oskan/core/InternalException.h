#pragma once

#include <oskan/core/LogicalException.h>
#include <oskan/core/SourceLocation.h>

namespace Oskan {

// A broken precondition or internal check. `what()` and `text()` give the text of the failed
// condition verbatim; `file()` and `line()` say where the check stands.
class OSKAN_CORE_EXPORT InternalException : public LogicalException
{
public:
    InternalException(const char* file, int line, const char* condition);
    ~InternalException() override;

    ExceptionBase* clone() const override;
    void write(std::ostream& stream) const override;

    const char* file() const noexcept;
    int line() const noexcept;
    const char* text() const noexcept;

private:
    SourceLocation location_;
};

} // namespace Oskan
