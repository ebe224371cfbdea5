#include <oskan/core/LocatedException.h>

#include <new>
#include <ostream>
#include <string>

namespace Oskan {

namespace {

// `context` as the text of an error, or an empty text when copying it runs out of memory: the
// exception thrown is the one the thrower chose, with or without its context.
std::runtime_error copiedContext(const char* context) noexcept
{
    try
    {
        return std::runtime_error(context != nullptr ? context : "");
    }
    catch (const std::bad_alloc&)
    {
        return std::runtime_error(std::string());
    }
}

} // namespace

LocatedException::LocatedException(const char* kind, const char* file, int line, const char* text)
    : LocatedException(kind, file, line, text, nullptr)
{}

LocatedException::LocatedException(const char* kind, const char* file, int line, const char* text, const char* context)
    : LogicalException(text), kind_(kind), location_(file, line), context_(copiedContext(context))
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

const char* LocatedException::context() const noexcept
{
    return context_.what();
}

} // namespace Oskan
