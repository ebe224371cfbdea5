#pragma once

#include <oskan/core/ExceptionBase.h>

#include <boost/shared_ptr.hpp>

namespace Oskan {
namespace DataFlow {

/// To be called inside a catch block: a copy of the exception being handled, made with the core
/// allocation and owned by the caller. An ExceptionBase is cloned; anything else becomes a
/// CPURuntimeException of the condition for foreign exceptions, whose what() goes on with ": "
/// and the original what() when the exception is a std::exception. Throws when memory runs out.
ExceptionBase* copyOfCurrentException();

/// The same copy, held by a shared pointer that a controller can store without allocating. Never
/// fails: when memory runs out for the copy or its pointer, the result is a CPURuntimeException of
/// condition eOutOfMemory made when the library was loaded and shared by every controller, which
/// says that the exception could not be copied; when the exception's clone() returns null or
/// throws anything but std::bad_alloc, it is one of condition eForeignException, made likewise,
/// which says that the copy failed.
boost::shared_ptr<ExceptionBase> storableCopyOfCurrentException() noexcept;

/// A CPURuntimeException of condition eForeignException raised at `file` and `line`, whose what()
/// goes on with ": " and `detail`, held as above; the same preallocated failure when memory runs out.
boost::shared_ptr<ExceptionBase> storableForeignFailure(const char* file, int line, const char* detail) noexcept;

} // namespace DataFlow
} // namespace Oskan
