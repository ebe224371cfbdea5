#pragma once

#include <oskan/core/LanguageStandard.h>

#include <algorithm>
#include <cstddef>

namespace Oskan {
namespace DataFlow {

/// Makes room in `list` (a std::vector) for `extra` more elements, at least doubling its capacity
/// when it must grow, so that appending one element at a time costs amortised constant time.
/// Reserving the exact size instead would move the whole list on every append. Throws what the
/// allocation throws, with the list unchanged; afterwards `extra` appends cannot fail for memory.
template <class List>
void reserveForAppend(List& list, std::size_t extra)
{
    const std::size_t needed = list.size() + extra;
    if (needed > list.capacity())
        list.reserve(std::max(needed, 2 * list.capacity()));
}

} // namespace DataFlow
} // namespace Oskan
