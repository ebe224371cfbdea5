/*
 * Adds a kind and a place to a logical exception; the text itself stays in the base class, where
 * text() reads it through what().
 */
#include <oskan/core/LocatedException.h>

#include <ostream>

namespace Oskan {

// Only the pointer to the kind is kept, so its characters must outlive every copy.
LocatedException::LocatedException(const char* kind, const char* file, int line, const char* text)
    : LogicalException(text), kind_(kind), location_(file, line)
{}

LocatedException::~LocatedException() = default;

void LocatedException::write(std::ostream& stream) const
{
    stream << kind_ << " at " << location_ << ": " << text();
}

const char* LocatedException::file() const noexcept
{
    return location_.file();
}

int LocatedException::line() const noexcept
{
    return location_.line();
}

const char* LocatedException::text() const noexcept
{
    return what();
}

} // namespace Oskan
