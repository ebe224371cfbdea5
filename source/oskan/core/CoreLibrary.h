#pragma once

#include <oskan/core/Export.h>

namespace Oskan {
namespace Core {

// The core library's own start flag. Starting a started core, or stopping a stopped one, does
// nothing.
class OSKAN_CORE_EXPORT Library
{
public:
    Library() = delete;

    static void initialize() noexcept;
    static void terminate() noexcept;
    static bool isInitialized() noexcept;
};

} // namespace Core
} // namespace Oskan
