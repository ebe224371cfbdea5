#pragma once

#include <oskan/core/Allocation.h>

#include <cstddef>
#include <limits>
#include <new>

namespace Oskan {

// Standard allocator over the tagged core allocation (memory type 0).
template <class T>
class OskanAllocator
{
public:
    using value_type = T;

    OskanAllocator() noexcept = default;
    template <class U>
    OskanAllocator(const OskanAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types are not supported");
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(::operator new(count * sizeof(T), eGeneralMemory, __FILE__, __LINE__));
    }

    void deallocate(T* block, std::size_t) noexcept
    {
        ::operator delete(block, eGeneralMemory, __FILE__, __LINE__);
    }

    template <class U>
    struct rebind
    {
        using other = OskanAllocator<U>;
    };
};

template <class T, class U>
bool operator==(const OskanAllocator<T>&, const OskanAllocator<U>&) noexcept
{
    return true;
}

template <class T, class U>
bool operator!=(const OskanAllocator<T>&, const OskanAllocator<U>&) noexcept
{
    return false;
}

} // namespace Oskan
