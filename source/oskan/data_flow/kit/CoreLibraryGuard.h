#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>

namespace Oskan {
namespace DataFlow {
namespace Kit {

/// Starts the core layer (Oskan::Core::Library) for the lifetime of a scope, and stops it at the
/// end of the scope only if this guard was the one that started it and the framework is stopped.
///
/// A host declares it before the framework's AutoInitializer, so that the framework stops first:
/// <!-- snippet: core-guard -->
/// @code
/// Oskan::DataFlow::Kit::CoreLibraryGuard core;
/// Oskan::DataFlow::AutoInitializer framework;
/// @endcode
/// A guard that ends while the framework is still started (declared in the wrong order) leaves
/// the core started, so that the framework can still stop; the host then stops the core itself.
/// Like the framework's own start and stop, it is used by one thread at a time.
class OSKAN_DATA_FLOW_EXPORT CoreLibraryGuard
{
public:
    /// Starts the core layer unless it is started already.
    CoreLibraryGuard() noexcept;
    /// Stops the core layer if the constructor started it and the framework (Library) is stopped;
    /// otherwise leaves it as it is.
    ~CoreLibraryGuard();
    CoreLibraryGuard(const CoreLibraryGuard&) = delete;
    CoreLibraryGuard& operator=(const CoreLibraryGuard&) = delete;

    /// True when this guard started the core layer (and so stops it at the end of its scope).
    bool startedCore() const noexcept;

private:
    bool bStartedCore_;
};

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
