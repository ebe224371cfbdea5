#include <oskan/core/InternalException.h>

#include <oskan/core/Allocation.h>

#include <ostream>

namespace Oskan {

InternalException::InternalException(const char* file, int line, const char* condition)
    : LogicalException(condition), location_(file, line)
{
}

InternalException::~InternalException() = default;

ExceptionBase* InternalException::clone() const
{
    return OSKAN_NEW InternalException(*this);
}

void InternalException::write(std::ostream& stream) const
{
    stream << "InternalException at " << location_ << ": " << text();
}

const char* InternalException::file() const noexcept
{
    return location_.file();
}

int InternalException::line() const noexcept
{
    return location_.line();
}

const char* InternalException::text() const noexcept
{
    return what();
}

} // namespace Oskan
