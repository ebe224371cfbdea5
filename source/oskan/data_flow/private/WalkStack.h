#pragma once

#include <oskan/core/OskanAllocator.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Oskan {
namespace DataFlow {

class Node;

/// The path of a graph walk: one step per node whose producers are being followed. A controller
/// keeps one stack and lends it to one walk at a time; a walk that finds it taken (a second frame
/// running at the same time) uses a stack of its own. The storage is kept between walks, so a warm
/// walk allocates nothing.
class WalkStack
{
public:
    /// One node on the walk's path.
    struct Step
    {
        /// The node whose producers are being followed.
        Node* node;
        /// The next input whose producer is looked at.
        std::size_t nextInput;
        /// True when this walk set the node's walk mark and must clear it again.
        bool marked;
        /// The node's count of completed processings when this walk found it idle.
        std::uint32_t completedProcessings;
    };

    /// The path, from the start node to the innermost one.
    using Steps = std::vector<Step, OskanAllocator<Step>>;

    /// Borrows the shared stack if it is free, else provides a local one, for one walk.
    class Lease
    {
    public:
        /// Takes `shared` if no other walk has it.
        explicit Lease(WalkStack& shared) noexcept;
        /// Gives the shared stack back, if it was taken.
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        /// The stack to use: the shared one's, or the lease's own.
        Steps& steps() noexcept;

    private:
        WalkStack* m_shared;
        Steps m_local;
    };

    /// An empty stack, not lent.
    WalkStack() noexcept;
    WalkStack(const WalkStack&) = delete;
    WalkStack& operator=(const WalkStack&) = delete;

private:
    Steps m_steps;
    std::atomic<bool> m_in_use;
};

} // namespace DataFlow
} // namespace Oskan
