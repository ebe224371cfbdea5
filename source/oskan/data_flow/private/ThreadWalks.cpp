#include <oskan/data_flow/private/ThreadWalks.h>

#include <oskan/data_flow/private/FrameGroup.h>

#include <oskan/core/Assert.h>

namespace Oskan {
namespace DataFlow {
namespace internal {

ThreadWalks::Record::Record(FrameGroup& owner, Kind kind) noexcept
    : m_owner(owner), m_kind(kind), m_start(owner.cancellation().snapshot()), m_previous(innermost())
{
    innermost() = this;
    if (kind == eWalk)
        owner.walks().raise();
}

ThreadWalks::Record::~Record()
{
    OSKAN_ASSERT(innermost() == this, "a thread's walk and frame records end innermost first");
    innermost() = m_previous;
    if (m_kind == eWalk)
        m_owner.walks().lower();
}

FrameGroup& ThreadWalks::Record::owner() const noexcept
{
    return m_owner;
}

ThreadWalks::Kind ThreadWalks::Record::kind() const noexcept
{
    return m_kind;
}

const CancellationGroup::Snapshot& ThreadWalks::Record::start() const noexcept
{
    return m_start;
}

const ThreadWalks::Record* ThreadWalks::Record::previous() const noexcept
{
    return m_previous;
}

const ThreadWalks::Record* ThreadWalks::find(const FrameGroup& owner, Kind kind) noexcept
{
    for (const Record* record = innermost(); record != nullptr; record = record->previous())
    {
        if (&record->owner() == &owner && record->kind() == kind)
            return record;
    }
    return nullptr;
}

std::int32_t ThreadWalks::walksOf(const FrameGroup& owner) noexcept
{
    std::int32_t count = 0;
    for (const Record* record = innermost(); record != nullptr; record = record->previous())
    {
        if (&record->owner() == &owner && record->kind() == eWalk)
            ++count;
    }
    return count;
}

bool ThreadWalks::any() noexcept
{
    return innermost() != nullptr;
}

const ThreadWalks::Record*& ThreadWalks::innermost() noexcept
{
    // Initial-exec: one load from the thread pointer instead of a call per access. The pointer fits
    // in the room glibc keeps for libraries loaded later, so loading the library with dlopen works too.
    thread_local const Record* t_innermost __attribute__((tls_model("initial-exec"))) = nullptr;
    return t_innermost;
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
