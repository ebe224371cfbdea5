/*
 * Records whether the core library was uninitialized at construction, so that the destructor
 * terminates only what this guard started.
 */
#include <oskan/data_flow/kit/CoreLibraryGuard.h>

#include <oskan/core/CoreLibrary.h>

namespace Oskan {
namespace DataFlow {
namespace Kit {

CoreLibraryGuard::CoreLibraryGuard() noexcept : bStartedCore_(!Core::Library::isInitialized())
{
    if (bStartedCore_)
        Core::Library::initialize();
}

CoreLibraryGuard::~CoreLibraryGuard()
{
    // A nested guard finds the core initialized and skips this.
    if (bStartedCore_)
        Core::Library::terminate();
}

bool CoreLibraryGuard::startedCore() const noexcept
{
    return bStartedCore_;
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
