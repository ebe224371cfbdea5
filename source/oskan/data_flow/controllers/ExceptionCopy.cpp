#include <oskan/data_flow/controllers/ExceptionCopy.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/CPURuntimeException.h>

#include <exception>

namespace Oskan {
namespace DataFlow {

ExceptionBase* copyOfCurrentException()
{
    try
    {
        throw;
    }
    catch (const ExceptionBase& exception)
    {
        return exception.clone();
    }
    catch (...)
    {
        return OSKAN_NEW CPURuntimeException(CPURuntimeException::eForeignException, __FILE__, __LINE__);
    }
}

} // namespace DataFlow
} // namespace Oskan
