#pragma once

#include <oskan/core/LanguageStandard.h>

namespace Oskan {

/// A shared-pointer deleter that deletes nothing: the object's lifetime stays with its creator.
/// The framework holds registered parameters this way.
struct NullDeleter
{
    /// Does nothing with the pointer.
    template <class T>
    void operator()(T*) const noexcept
    {}
};

} // namespace Oskan
