#include <oskan/data_flow/kit/CoreLibraryGuard.h>

#include <oskan/data_flow/DataFlowLibrary.h>

#include <oskan/core/CoreLibrary.h>

namespace Oskan {
namespace DataFlow {
namespace Kit {

CoreLibraryGuard::CoreLibraryGuard() noexcept : bStartedCore_(!Core::Library::isInitialized())
{
    if (bStartedCore_)
        Core::Library::initialize();
}

// Stopping the core under a started framework would leave the framework unable to stop (its
// terminate refuses without the core), so the guard leaves the core started then.
CoreLibraryGuard::~CoreLibraryGuard()
{
    if (bStartedCore_ && !Library::isInitialized())
        Core::Library::terminate();
}

bool CoreLibraryGuard::startedCore() const noexcept
{
    return bStartedCore_;
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
