#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>

#include <oskan/core/Assert.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace Oskan {
namespace DataFlow {

/// The recursive lock a controller holds while it processes a node. The thread that holds it may
/// take it again; other threads block until its last unlock. Taking a free lock and releasing it
/// without waiters is one atomic operation each, inline. A blocked thread sleeps on a wait slot
/// (a mutex and a condition variable) shared by all node locks, so a lock is 16 bytes.
class OSKAN_DATA_FLOW_EXPORT NodeMutex
{
public:
    /// A free lock.
    NodeMutex() noexcept = default;
    NodeMutex(const NodeMutex&) = delete;
    NodeMutex& operator=(const NodeMutex&) = delete;

    /// Takes the lock, or takes it once more when this thread holds it; blocks while another
    /// thread holds it.
    void lock()
    {
        const std::thread::id self = std::this_thread::get_id();
        // Only this thread ever stores its own id, so the owner reads as `self` exactly while
        // this thread holds the lock; a relaxed load suffices.
        if (m_owner.load(std::memory_order_relaxed) == self)
        {
            ++m_depth;
            return;
        }
        std::int32_t expected = eFree;
        if (!m_state.compare_exchange_strong(expected, eLocked, std::memory_order_acquire, std::memory_order_relaxed))
            waitForLock();
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }

    /// Releases one lock() of this thread and wakes a blocked thread at the last one. Called
    /// only by the holder, once per lock.
    void unlock()
    {
        OSKAN_ASSERT(m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id(),
                     "a node lock is released only by the thread that holds it");
        if (--m_depth != 0)
            return;
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
        if (m_state.exchange(eFree, std::memory_order_release) == eLockedWithWaiters)
            wakeWaiters(this);
    }

private:
    enum : std::int32_t
    {
        eFree = 0,
        eLocked = 1,
        // Locked, and some thread may be asleep waiting for it.
        eLockedWithWaiters = 2
    };

    // Blocks until this thread holds the lock.
    void waitForLock();
    // Wakes the threads asleep on the wait slot of the lock at `address`. Takes only the address:
    // once the state is free, another thread may take the lock, release it and destroy it.
    static void wakeWaiters(const void* address);

    std::atomic<std::int32_t> m_state{eFree};
    // Lock depth of the holder; only the holder reads or writes it.
    std::uint32_t m_depth = 0;
    std::atomic<std::thread::id> m_owner{};
};

} // namespace DataFlow
} // namespace Oskan
