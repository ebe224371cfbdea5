#pragma once

#include <oskan/core/Export.h>

#include <iosfwd>
#include <stdexcept>

namespace Oskan {

// Source file and line that an exception was raised at, copied without throwing.
class OSKAN_CORE_EXPORT SourceLocation
{
public:
    SourceLocation(const char* file, int line);

    const char* file() const noexcept;
    int line() const noexcept;

private:
    std::runtime_error file_;
    int line_;
};

OSKAN_CORE_EXPORT std::ostream& operator<<(std::ostream& stream, const SourceLocation& location);

} // namespace Oskan
