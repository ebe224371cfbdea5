#include <oskan/core/ParameterException.h>

#include <oskan/core/Allocation.h>

#include <ostream>

namespace Oskan {

ParameterException::ParameterException(const char* file, int line, const char* message)
    : LogicalException(message), location_(file, line)
{
}

ParameterException::~ParameterException() = default;

ExceptionBase* ParameterException::clone() const
{
    return OSKAN_NEW ParameterException(*this);
}

void ParameterException::write(std::ostream& stream) const
{
    stream << "ParameterException at " << location_ << ": " << text();
}

const char* ParameterException::file() const noexcept
{
    return location_.file();
}

int ParameterException::line() const noexcept
{
    return location_.line();
}

const char* ParameterException::text() const noexcept
{
    return what();
}

} // namespace Oskan
