/*
 * Builds the text of a run-time failure once, at construction, and keeps the condition and place
 * beside it. The shorter constructor delegates with a null detail, messageOf joins the texts, and
 * the base class stores the result. Streaming later adds the place to that stored text.
 */
#include <oskan/core/CPURuntimeException.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/AllocationSite.h>
#include <oskan/core/String.h>

#include <cstring>
#include <ostream>
#include <stdexcept>

namespace Oskan {

namespace {

// Returns string literals, so it needs no memory even when reporting that memory ran out. The
// default covers eUnknown and numbers outside the enumeration.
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

// The text of what(): the condition's text, then ": " and `detail` when there is one.
std::runtime_error messageOf(CPURuntimeException::ExceptionCondition condition, const char* detail)
{
    const char* const text = describe(condition);
    // An empty detail is not null: the text then ends in ": ".
    if (detail != nullptr)
    {
        try
        {
            const char* const separator = ": ";
            String message;
            // Reserving the full length up front keeps the appends from allocating outside the
            // marked site. For eTimeout with detail "disk" it is 44 + 2 + 4 = 50 characters.
            OSKAN_ALLOCATING(message.reserve(std::strlen(text) + std::strlen(separator) + std::strlen(detail)));
            message.append(text).append(separator).append(detail);
            // The exception copies the characters, so the local string may go; if that copy fails,
            // the catch below takes over.
            return std::runtime_error(message.c_str());
        }
        catch (...)
        {
            // Out of memory: the condition's text still says what kind of failure it was.
        }
    }
    return std::runtime_error(text);
}

} // namespace

CPURuntimeException::CPURuntimeException(ExceptionCondition condition, const char* file, int line)
    : CPURuntimeException(condition, file, line, nullptr)
{}

CPURuntimeException::CPURuntimeException(ExceptionCondition condition, const char* file, int line, const char* detail)
    : ExceptionBase(messageOf(condition, detail).what()), condition_(condition), location_(file, line)
{}

CPURuntimeException::~CPURuntimeException() = default;

ExceptionBase* CPURuntimeException::clone() const
{
    // A derived class must override this again, or its clone is cut down to this type.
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
