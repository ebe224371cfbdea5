#include <oskan/data_flow/controllers/ExceptionCopy.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/AllocationSite.h>
#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/NullDeleter.h>
#include <oskan/core/OskanAllocator.h>
#include <oskan/core/OskanDeleter.h>

#include <exception>

namespace Oskan {
namespace DataFlow {

namespace {

// Both are made when the library is loaded, so that handing out the failure needs no memory.
CPURuntimeException gUncopiedFailure(CPURuntimeException::eOutOfMemory, __FILE__, __LINE__,
                                     "the exception that ended processing could not be copied");
using Pointer = boost::shared_ptr<ExceptionBase>;
using Allocator = OskanAllocator<ExceptionBase>;
const Pointer gUncopiedFailurePointer = OSKAN_ALLOCATING(Pointer(&gUncopiedFailure, NullDeleter(), Allocator()));

} // namespace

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
    catch (const std::exception& exception)
    {
        return OSKAN_NEW CPURuntimeException(CPURuntimeException::eForeignException, __FILE__, __LINE__,
                                             exception.what());
    }
    catch (...)
    {
        return OSKAN_NEW CPURuntimeException(CPURuntimeException::eForeignException, __FILE__, __LINE__);
    }
}

namespace {

// `make()`'s exception, held by a shared pointer; the preallocated failure when memory runs out.
template <class Make>
Pointer storable(Make make) noexcept
{
    try
    {
        ExceptionBase* failure = make();
        // Should the count record fail, the pointer's constructor releases the failure.
        return OSKAN_ALLOCATING(Pointer(failure, OskanDeleter<ExceptionBase>(), OskanAllocator<ExceptionBase>()));
    }
    catch (...)
    {
        return gUncopiedFailurePointer;
    }
}

} // namespace

boost::shared_ptr<ExceptionBase> storableCopyOfCurrentException() noexcept
{
    return storable([] { return copyOfCurrentException(); });
}

boost::shared_ptr<ExceptionBase> storableForeignFailure(const char* file, int line, const char* detail) noexcept
{
    return storable(
        [=] { return OSKAN_NEW CPURuntimeException(CPURuntimeException::eForeignException, file, line, detail); });
}

} // namespace DataFlow
} // namespace Oskan
