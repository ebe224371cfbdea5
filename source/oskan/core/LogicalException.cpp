/*
 * Hands its text to the base class, where null becomes empty, and clones as its own type rather
 * than the base's.
 */
#include <oskan/core/LogicalException.h>

#include <oskan/core/Allocation.h>

namespace Oskan {

LogicalException::LogicalException() : ExceptionBase("Oskan logical exception") {}

LogicalException::LogicalException(const char* message) : ExceptionBase(message) {}

LogicalException::~LogicalException() = default;

ExceptionBase* LogicalException::clone() const
{
    return OSKAN_NEW LogicalException(*this);
}

} // namespace Oskan
