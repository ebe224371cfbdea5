/*
 * Supplies the kind name that write() prints and leaves place, text and context to
 * LocatedException.
 */
#include <oskan/core/InternalException.h>

#include <oskan/core/Allocation.h>

namespace Oskan {

InternalException::InternalException(const char* file, int line, const char* condition)
    : LocatedException("InternalException", file, line, condition)
{}

InternalException::InternalException(const char* file, int line, const char* condition, const char* context)
    : LocatedException("InternalException", file, line, condition, context)
{}

InternalException::~InternalException() = default;

ExceptionBase* InternalException::clone() const
{
    // Copies the whole object, context included; without this override LogicalException::clone()
    // would run, which cannot know this type.
    return OSKAN_NEW InternalException(*this);
}

} // namespace Oskan
