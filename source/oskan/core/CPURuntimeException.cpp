#include <oskan/core/CPURuntimeException.h>

#include <oskan/core/Allocation.h>

#include <ostream>

namespace Oskan {

namespace {

const char* describe(CPURuntimeException::ExceptionCondition condition)
{
    switch (condition)
    {
    case CPURuntimeException::eOutOfMemory:
        return "CPU runtime exception (condition 1: out of memory)";
    case CPURuntimeException::eInvalidArgument:
        return "CPU runtime exception (condition 2: invalid argument)";
    case CPURuntimeException::eInputOutput:
        return "CPU runtime exception (condition 3: input or output failed)";
    case CPURuntimeException::eTimeout:
        return "CPU runtime exception (condition 4: timeout)";
    case CPURuntimeException::eCancelled:
        return "CPU runtime exception (condition 5: cancelled)";
    case CPURuntimeException::eForeignException:
        return "CPU runtime exception (condition 6: processing failed with a foreign exception)";
    default:
        return "CPU runtime exception (unknown condition)";
    }
}

} // namespace

CPURuntimeException::CPURuntimeException(ExceptionCondition condition, const char* file, int line)
    : ExceptionBase(describe(condition)), condition_(condition), location_(file, line)
{
}

CPURuntimeException::~CPURuntimeException() = default;

ExceptionBase* CPURuntimeException::clone() const
{
    return OSKAN_NEW CPURuntimeException(*this);
}

void CPURuntimeException::write(std::ostream& stream) const
{
    stream << what();
    if (location_.line() != 0)
        stream << " at " << location_;
}

CPURuntimeException::ExceptionCondition CPURuntimeException::condition() const noexcept
{
    return condition_;
}

const char* CPURuntimeException::file() const noexcept
{
    return location_.file();
}

int CPURuntimeException::line() const noexcept
{
    return location_.line();
}

} // namespace Oskan
