#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/Export.h>

#include <iosfwd>
#include <stdexcept>

namespace Oskan {

/// The source file and line that an exception was raised at; copied without throwing.
class OSKAN_CORE_EXPORT SourceLocation
{
public:
    /// The place `file` (a null `file` gives an empty name) and `line`.
    SourceLocation(const char* file, int line);

    /// The source file's name.
    const char* file() const noexcept;
    /// The line.
    int line() const noexcept;

private:
    std::runtime_error file_;
    int line_;
};

/// Writes `location` as "file:line".
OSKAN_CORE_EXPORT std::ostream& operator<<(std::ostream& stream, const SourceLocation& location);

} // namespace Oskan
