#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/Allocation.h>

namespace Oskan {

/// A shared-pointer deleter for objects made with the core allocation (OSKAN_NEW): runs the
/// (virtual) destructor, then releases the block through the core allocation.
/// @tparam T the pointer's type; for a polymorphic type the most-derived object's block is released.
template <class T>
struct OskanDeleter
{
    /// Destroys `object` and releases its block; a null pointer is ignored.
    void operator()(T* object) const noexcept { Core::destroyObject(object, __FILE__, __LINE__); }
};

} // namespace Oskan
