/*
 * Pairs a file name with a line, keeping the name in a std::runtime_error because copying that
 * type cannot throw, whereas copying a std::string can.
 */
#include <oskan/core/SourceLocation.h>

#include <ostream>

namespace Oskan {

// The null test is needed because std::runtime_error must not be built from a null pointer.
SourceLocation::SourceLocation(const char* file, int line) : file_(file != nullptr ? file : ""), line_(line) {}

const char* SourceLocation::file() const noexcept
{
    return file_.what();
}

int SourceLocation::line() const noexcept
{
    return line_;
}

std::ostream& operator<<(std::ostream& stream, const SourceLocation& location)
{
    return stream << location.file() << ':' << location.line();
}

} // namespace Oskan
