#pragma once

namespace Oskan {

// Shared-pointer deleter that deletes nothing: the object's lifetime stays with its creator.
struct NullDeleter
{
    template <class T>
    void operator()(T*) const noexcept
    {
    }
};

} // namespace Oskan
