#pragma once

#include <oskan/core/LogicalException.h>
#include <oskan/core/SourceLocation.h>

namespace Oskan {

// A logical exception raised at a known place: `what()` and `text()` give the text verbatim,
// `file()` and `line()` say where it was raised, `write` gives "<kind> at file:line: text".
class OSKAN_CORE_EXPORT LocatedException : public LogicalException
{
public:
    ~LocatedException() override;

    void write(std::ostream& stream) const override;

    const char* file() const noexcept;
    int line() const noexcept;
    const char* text() const noexcept;

protected:
    // `kind` names the class in `write`; it must be a string literal.
    LocatedException(const char* kind, const char* file, int line, const char* text);

private:
    const char* kind_;
    SourceLocation location_;
};

} // namespace Oskan
