#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/Export.h>

namespace Oskan {
namespace Core {

/// The core library's own start flag, which the framework's start (Oskan::DataFlow::Library)
/// requires. Starting a started core, or stopping a stopped one, does nothing. The flag is read
/// and written atomically.
class OSKAN_CORE_EXPORT Library
{
public:
    Library() = delete;

    /// Marks the core layer as started.
    static void initialize() noexcept;
    /// Marks the core layer as stopped.
    static void terminate() noexcept;
    /// True between initialize() and terminate().
    static bool isInitialized() noexcept;
};

} // namespace Core
} // namespace Oskan
