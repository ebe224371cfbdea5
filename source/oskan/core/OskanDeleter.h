#pragma once

#include <oskan/core/Allocation.h>

namespace Oskan {

// Shared-pointer deleter for objects made with the tagged operator new: runs the (virtual)
// destructor, then releases the block through the core allocation.
template <class T>
struct OskanDeleter
{
    void operator()(T* object) const noexcept
    {
        Core::destroyObject(object, __FILE__, __LINE__);
    }
};

} // namespace Oskan
