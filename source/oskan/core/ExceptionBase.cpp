/*
 * Keeps the text in a std::runtime_error, and streams it through the virtual what().
 */
#include <oskan/core/ExceptionBase.h>

#include <oskan/core/Allocation.h>

#include <ostream>

namespace Oskan {

ExceptionBase::ExceptionBase() : message_("Oskan exception") {}

// Null becomes an empty text here because std::runtime_error must not be built from a null
// pointer.
ExceptionBase::ExceptionBase(const char* message) : message_(message != nullptr ? message : "") {}

ExceptionBase::~ExceptionBase() = default;

const char* ExceptionBase::what() const noexcept
{
    return message_.what();
}

ExceptionBase* ExceptionBase::clone() const
{
    return OSKAN_NEW ExceptionBase(*this);
}

void ExceptionBase::write(std::ostream& stream) const
{
    stream << what();
}

} // namespace Oskan
