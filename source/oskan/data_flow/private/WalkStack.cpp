/*
 * An atomic flag lends out one step vector: the lease that turns it from false to true uses that
 * vector, any other its own.
 */
#include <oskan/data_flow/private/WalkStack.h>

namespace Oskan {
namespace DataFlow {

WalkStack::Lease::Lease(WalkStack& shared) noexcept
    : m_shared(shared.m_in_use.exchange(true, std::memory_order_acquire) ? nullptr : &shared)
{}

WalkStack::Lease::~Lease()
{
    // A lease that found the flag already set must not clear it for the holder.
    if (m_shared != nullptr)
        m_shared->m_in_use.store(false, std::memory_order_release);
}

WalkStack::Steps& WalkStack::Lease::steps() noexcept
{
    return m_shared != nullptr ? m_shared->m_steps : m_local;
}

WalkStack::WalkStack() noexcept : m_in_use(false) {}

} // namespace DataFlow
} // namespace Oskan
