#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/Allocation.h>

#include <cstddef>
#include <limits>
#include <new>

namespace Oskan {

/// A standard allocator over the tagged core allocation (memory type 0), so that the standard
/// containers and strings of the libraries are counted by Oskan::Core::liveAllocations(). All
/// instances are interchangeable.
/// @tparam T the element type; over-aligned types are refused at compile time.
template <class T>
class OskanAllocator
{
public:
    /// The element type.
    using value_type = T;

    /// An allocator; it holds nothing.
    OskanAllocator() noexcept = default;
    /// A copy of an allocator of another element type.
    template <class U>
    OskanAllocator(const OskanAllocator<U>&) noexcept
    {}

    /// Room for `count` objects, uninitialised.
    /// @throws std::bad_array_new_length when the size overflows, std::bad_alloc when memory runs out.
    T* allocate(std::size_t count)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types are not supported");
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(::operator new(count * sizeof(T), eGeneralMemory, __FILE__, __LINE__));
    }

    /// Releases room obtained from allocate().
    void deallocate(T* block, std::size_t) noexcept { ::operator delete(block, eGeneralMemory, __FILE__, __LINE__); }

    /// The allocator of another element type.
    template <class U>
    struct rebind
    {
        /// OskanAllocator of `U`.
        using other = OskanAllocator<U>;
    };
};

/// Always true: every OskanAllocator releases what any other one allocated.
template <class T, class U>
bool operator==(const OskanAllocator<T>&, const OskanAllocator<U>&) noexcept
{
    return true;
}

/// Always false.
template <class T, class U>
bool operator!=(const OskanAllocator<T>&, const OskanAllocator<U>&) noexcept
{
    return false;
}

} // namespace Oskan
