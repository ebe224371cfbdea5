#include <oskan/data_flow/nodes/NodeMutex.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace Oskan {
namespace DataFlow {

namespace {

// Where blocked threads sleep. A lock's slot is chosen by its address; a slot shared by several
// locks only causes spurious wake-ups, which the waiting loop absorbs.
struct WaitSlot
{
    std::mutex mutex;
    std::condition_variable condition;
};

constexpr std::size_t kWaitSlots = 64;

// The slots are made on first use and never destroyed: a node lock may still be contended while
// the process exits, after every static destroyed at exit, down to the library's own mutexes
// destroyed when it is unloaded. The union's destructor leaves its member alone.
union WaitSlotStorage
{
    WaitSlotStorage() : slots() {}
    ~WaitSlotStorage() {}

    WaitSlot slots[kWaitSlots];
};

WaitSlot& waitSlotOf(const void* address)
{
    static WaitSlotStorage storage;
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(address);
    return storage.slots[(value / alignof(std::max_align_t)) % kWaitSlots];
}

} // namespace

// The two slow paths stay out of line: inlined into the walk's loop (where link-time optimisation
// put them), they cost it an instruction per node.

// Marks the lock as having waiters and sleeps until a release finds the mark. The state changes
// under the slot's mutex, and a release that finds the mark takes that mutex before notifying,
// so a wake-up cannot fall between the waiter's check and its sleep.
[[gnu::noinline, gnu::cold]] void NodeMutex::waitForLock()
{
    WaitSlot& slot = waitSlotOf(this);
    std::unique_lock<std::mutex> guard(slot.mutex);
    while (m_state.exchange(eLockedWithWaiters, std::memory_order_acquire) != eFree)
        slot.condition.wait(guard);
}

[[gnu::noinline, gnu::cold]] void NodeMutex::wakeWaiters(const void* address)
{
    WaitSlot& slot = waitSlotOf(address);
    {
        std::lock_guard<std::mutex> guard(slot.mutex);
    }
    slot.condition.notify_all();
}

} // namespace DataFlow
} // namespace Oskan
