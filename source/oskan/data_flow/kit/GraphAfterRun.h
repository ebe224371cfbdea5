#pragma once

#include <cstdint>

namespace Oskan {
namespace DataFlow {

class Node;

namespace Kit {

/// What a graph shows about a run once its walk has ended, read from the sink upstream: whether
/// the walk processed the sink, and otherwise where the walk stopped.
struct GraphAfterRun
{
    /// Reads the graph of `sink` (null: nothing to read), whose count of completed processings
    /// was `sinkProcessingsBefore` when the walk began.
    static GraphAfterRun read(const Node* sink, std::uint32_t sinkProcessingsBefore);
    /// The sink's count of completed processings now (0 without a sink).
    static std::uint32_t sinkProcessings(const Node* sink) noexcept;

    /// The walk processed the sink.
    bool sinkProcessed = false;
    /// An output of the sink still holds what an earlier run made.
    bool sinkHoldsData = false;
    /// The node nearest the sink, upstream of it, still marked as processing: one that threw in
    /// an earlier run and was not flushed since.
    const Node* leftFailed = nullptr;
    /// The node nearest the sink, upstream of it, that is ready and was not processed: the walk
    /// stopped there (a processing callback vetoed it).
    const Node* stoppedAt = nullptr;
};

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
