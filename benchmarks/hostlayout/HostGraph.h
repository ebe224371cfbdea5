#pragma once

#include "HostNode.h"

#include "support/ShapedGraph.h"

#include <cstddef>
#include <memory>

namespace OskanBench {

// HostNodes linked in the given shape, each with one input per producer and one output per
// consumer, its connectors made by the node itself.
class HostGraph : public ShapedGraph<HostNode>
{
public:
    explicit HostGraph(const GraphShape& shape)
        : ShapedGraph(shape, [](std::size_t index, std::size_t inputs, std::size_t outputs) {
              return std::make_unique<HostNode>(index, inputs, outputs);
          })
    {
    }
};

} // namespace OskanBench
