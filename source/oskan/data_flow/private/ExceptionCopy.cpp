#include <oskan/data_flow/private/ExceptionCopy.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/AllocationSite.h>
#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/NullDeleter.h>
#include <oskan/core/OskanAllocator.h>
#include <oskan/core/OskanDeleter.h>

#include <exception>
#include <new>

namespace Oskan {
namespace DataFlow {

namespace {

// All are made when the library is loaded, so that handing out a failure needs no memory.
CPURuntimeException gUncopiedFailure(CPURuntimeException::eOutOfMemory, __FILE__, __LINE__,
                                     "the exception that ended processing could not be copied");
CPURuntimeException gFailedCopy(CPURuntimeException::eForeignException, __FILE__, __LINE__,
                                "the exception that ended processing could not be copied "
                                "(its clone() returned null or threw)");
using Pointer = boost::shared_ptr<ExceptionBase>;
using Allocator = OskanAllocator<ExceptionBase>;
const Pointer gUncopiedFailurePointer = OSKAN_ALLOCATING(Pointer(&gUncopiedFailure, NullDeleter(), Allocator()));
const Pointer gFailedCopyPointer = OSKAN_ALLOCATING(Pointer(&gFailedCopy, NullDeleter(), Allocator()));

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

// `make()`'s exception, held by a shared pointer. When memory runs out, the preallocated
// out-of-memory failure; when `make()` gives null or fails otherwise (a host's clone() that
// returns null or throws), the preallocated failed copy, so that no failure is ever lost.
template <class Make>
Pointer storable(Make make) noexcept
{
    try
    {
        ExceptionBase* failure = make();
        if (failure == nullptr)
            return gFailedCopyPointer;
        // Should the count record fail, the pointer's constructor releases the failure.
        return OSKAN_ALLOCATING(Pointer(failure, OskanDeleter<ExceptionBase>(), OskanAllocator<ExceptionBase>()));
    }
    catch (const std::bad_alloc&)
    {
        return gUncopiedFailurePointer;
    }
    catch (...)
    {
        return gFailedCopyPointer;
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
