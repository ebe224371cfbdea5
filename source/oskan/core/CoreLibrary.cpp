/*
 * Holds one process-wide flag, not a count, so a single terminate undoes repeated initialize
 * calls; release stores pair with the acquire load.
 */
#include <oskan/core/CoreLibrary.h>

#include <atomic>

namespace Oskan {
namespace Core {

namespace {

std::atomic<bool> gInitialized{false};

} // namespace

void Library::initialize() noexcept
{
    gInitialized.store(true, std::memory_order_release);
}

void Library::terminate() noexcept
{
    gInitialized.store(false, std::memory_order_release);
}

bool Library::isInitialized() noexcept
{
    return gInitialized.load(std::memory_order_acquire);
}

} // namespace Core
} // namespace Oskan
