#pragma once

#include <oskan/data_flow/private/CancellationGroup.h>

#include <cstdint>

namespace Oskan {
namespace DataFlow {
namespace internal {

class FrameGroup;

/// What the calling thread is doing for controllers right now: one record per walk (a
/// synchronous run or a frame's walk) and per frame that it runs, innermost first. Records live
/// on the stack of the code that runs the walk or frame, so keeping them allocates nothing.
class ThreadWalks
{
public:
    /// What a record stands for.
    enum Kind : std::uint8_t
    {
        eWalk, ///< A walk: a synchronous run, or a frame's walk.
        eFrame ///< A frame, from the moment a thread runs it.
    };

    /// Announces a walk or frame of `owner` on this thread for the lifetime of the object.
    class Record
    {
    public:
        /// Announces a walk or frame of `owner`; a walk is counted in the owner's walks.
        Record(FrameGroup& owner, Kind kind) noexcept;
        /// Ends the announcement.
        ~Record();
        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;

        /// The group of the controller the walk or frame belongs to.
        FrameGroup& owner() const noexcept;
        /// A walk or a frame.
        Kind kind() const noexcept;
        /// What the owner's cancellation was when the record was made.
        const CancellationGroup::Snapshot& start() const noexcept;
        /// The record made before this one on this thread, or null.
        const Record* previous() const noexcept;

    private:
        FrameGroup& m_owner;
        Kind m_kind;
        CancellationGroup::Snapshot m_start;
        const Record* m_previous;
    };

    /// The innermost record of `owner` and `kind` on this thread, or null.
    static const Record* find(const FrameGroup& owner, Kind kind) noexcept;
    /// The number of walks of `owner` that this thread runs.
    static std::int32_t walksOf(const FrameGroup& owner) noexcept;
    /// True when this thread runs any walk or frame, of any controller: it may then hold a
    /// node's lock.
    static bool any() noexcept;

private:
    static const Record*& innermost() noexcept;
};

} // namespace internal
} // namespace DataFlow
} // namespace Oskan
