/*
 * Gives refusals a type of their own to catch, while LocatedException holds their data.
 */
#include <oskan/core/ParameterException.h>

#include <oskan/core/Allocation.h>

namespace Oskan {

// The kind must be a literal because the base keeps only the pointer, which copies share.
ParameterException::ParameterException(const char* file, int line, const char* message)
    : LocatedException("ParameterException", file, line, message)
{}

ParameterException::ParameterException(const char* file, int line, const char* message, const char* context)
    : LocatedException("ParameterException", file, line, message, context)
{}

ParameterException::~ParameterException() = default;

ExceptionBase* ParameterException::clone() const
{
    // Throws std::bad_alloc when memory runs out, never returning null.
    return OSKAN_NEW ParameterException(*this);
}

} // namespace Oskan
