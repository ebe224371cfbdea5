/*
 * Keeps a linked stack of records for each thread: constructing a record pushes it, destroying it
 * pops it, and the lookups follow the links from the newest record back. The destructor simply
 * restores the head its constructor saw, so records must end in reverse order, on the thread that
 * made them. Walk records also adjust a count held by the owner's root.
 */
#include <oskan/data_flow/internal/ThreadWalks.h>

#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/internal/FrameGroup.h>

namespace Oskan {
namespace DataFlow {
namespace internal {

ThreadWalks::Record::Record(ControllerImpl& owner, Kind kind) noexcept
    : m_owner(owner),
      m_kind(kind),
      m_started_cancelled(owner.isCancelled()),
      m_cancellations_at_start(owner.cancellationCount()),
      m_previous(innermost())
{
    // The initializer list has already saved the old head in m_previous; replacing the head before
    // that would link the record to itself.
    innermost() = this;
    if (kind == eWalk)
        owner.root()->walks().raise();
}

ThreadWalks::Record::~Record()
{
    innermost() = m_previous;
    if (m_kind == eWalk)
        m_owner.root()->walks().lower();
}

ControllerImpl& ThreadWalks::Record::owner() const noexcept
{
    return m_owner;
}

ThreadWalks::Kind ThreadWalks::Record::kind() const noexcept
{
    return m_kind;
}

bool ThreadWalks::Record::startedCancelled() const noexcept
{
    return m_started_cancelled;
}

std::uint64_t ThreadWalks::Record::cancellationsAtStart() const noexcept
{
    return m_cancellations_at_start;
}

const ThreadWalks::Record* ThreadWalks::Record::previous() const noexcept
{
    return m_previous;
}

const ThreadWalks::Record* ThreadWalks::find(const ControllerImpl& owner, Kind kind) noexcept
{
    for (const Record* record = innermost(); record != nullptr; record = record->previous())
    {
        // Owners are matched by address, and records of other controllers nested in between are
        // skipped.
        if (&record->owner() == &owner && record->kind() == kind)
            return record;
    }
    return nullptr;
}

std::int32_t ThreadWalks::walksOf(const ControllerImpl& owner) noexcept
{
    std::int32_t count = 0;
    for (const Record* record = innermost(); record != nullptr; record = record->previous())
    {
        // With walk A, frame A, walk B, walk A on the stack, the count for A is 2.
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
    // Returned by reference so that records can replace the head; being thread-local, it needs no
    // lock.
    thread_local const Record* t_innermost = nullptr;
    return t_innermost;
}

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
