/*
 * A kind of ParameterException that can duplicate itself on the heap.
 */
#include <oskan/data_flow/documents/DocumentException.h>

#include <oskan/core/Allocation.h>

namespace Oskan {
namespace DataFlow {

DocumentException::DocumentException(const char* file, int line, const char* message)
    : ParameterException(file, line, message)
{}

DocumentException::~DocumentException() = default;

ExceptionBase* DocumentException::clone() const
{
    // Copies as DocumentException, so a handler that catches the base keeps the full type; the
    // caller owns the result.
    return OSKAN_NEW DocumentException(*this);
}

} // namespace DataFlow
} // namespace Oskan
