/*
 * Builds producer lists by appending nodes, so that a producer's number is always below its
 * consumer's and the sink comes last.
 */
#include "GraphShape.h"

namespace OskanBench {

GraphShape GraphShape::chain(std::size_t length)
{
    GraphShape shape;
    // Node 0 keeps an empty list and so is the source; a length of 0 would leave no valid sink.
    shape.producers_.resize(length);
    for (std::size_t node = 1; node < length; ++node)
        shape.producers_[node].push_back(node - 1);
    return shape;
}

GraphShape GraphShape::reductionTree(std::size_t depth)
{
    // Level by level from the leaves: each level pairs up the nodes of the level below.
    GraphShape shape;
    std::size_t levelBegin = 0;
    std::size_t levelSize = std::size_t(1) << depth;
    shape.producers_.resize(levelSize);
    while (levelSize > 1) {
        // With depth 2, leaves 0 to 3 give nodes 4 {0, 1} and 5 {2, 3}; levelBegin then moves to 4
        // and node 6 {4, 5} becomes the sink.
        for (std::size_t pair = 0; pair < levelSize / 2; ++pair)
            shape.producers_.push_back({levelBegin + 2 * pair, levelBegin + 2 * pair + 1});
        levelBegin += levelSize;
        levelSize /= 2;
    }
    return shape;
}

GraphShape GraphShape::diamond(std::size_t width)
{
    GraphShape shape;
    shape.producers_.resize(1);
    for (std::size_t node = 0; node < width; ++node)
        shape.producers_.push_back({0});
    std::vector<std::size_t> middle;
    for (std::size_t node = 1; node <= width; ++node)
        middle.push_back(node);
    shape.producers_.push_back(middle);
    return shape;
}

std::vector<std::size_t> GraphShape::consumerCounts() const
{
    std::vector<std::size_t> counts(size(), 0);
    for (const std::vector<std::size_t>& producers : producers_) {
        // The sink feeds nothing and keeps 0, which ShapedGraph raises to one output.
        for (std::size_t producer : producers)
            ++counts[producer];
    }
    return counts;
}

} // namespace OskanBench
