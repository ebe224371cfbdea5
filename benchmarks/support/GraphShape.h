#pragma once

#include <cstddef>
#include <vector>

namespace OskanBench {

// The shape of a benchmark graph, shared by the framework's graph and its peers so that both
// do the same work: nodes numbered in an order in which every producer comes before its
// consumers, and for each node the numbers of its producers in input order. The last node is
// the sink.
class GraphShape
{
public:
    // 0 -> 1 -> ... -> length-1.
    static GraphShape chain(std::size_t length);
    // A binary reduction tree: 2^depth leaves, each inner node combining two producers.
    static GraphShape reductionTree(std::size_t depth);
    // One source feeding `width` nodes, which all feed the sink.
    static GraphShape diamond(std::size_t width);

    std::size_t size() const { return producers_.size(); }
    std::size_t sink() const { return producers_.size() - 1; }
    const std::vector<std::size_t>& producersOf(std::size_t node) const { return producers_[node]; }
    // For each node, how many inputs it feeds.
    std::vector<std::size_t> consumerCounts() const;

private:
    std::vector<std::vector<std::size_t>> producers_;
};

} // namespace OskanBench
