#pragma once

#include "HostState.h"

#include "support/PeerArena.h"

#include <oneapi/tbb/flow_graph.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace OskanBench {

// A chain as a tbb::flow::graph of function_nodes in the peer arena, each passing its new value
// to the next; the node state is a plain vector (HostState). `Policy` is empty (the default
// policy) or tbb::flow::lightweight.
template <class... Policy>
class HostChainFlowGraph
{
public:
    explicit HostChainFlowGraph(std::size_t length) : state_(length)
    {
        peerArena().execute([&] { build(length); });
    }

    ~HostChainFlowGraph()
    {
        peerArena().execute([&] {
            nodes_.clear();
            graph_.reset();
        });
    }

    HostChainFlowGraph(const HostChainFlowGraph&) = delete;
    HostChainFlowGraph& operator=(const HostChainFlowGraph&) = delete;

    // Puts a message into the source and waits for the whole chain.
    void run()
    {
        peerArena().execute([&] {
            nodes_.front().try_put(0);
            graph_->wait_for_all();
        });
    }

    std::uint64_t sinkValue() const { return state_.value(nodes_.size() - 1); }

private:
    using FlowNode = tbb::flow::function_node<std::uint64_t, std::uint64_t, Policy...>;

    void build(std::size_t length)
    {
        graph_.reset(new tbb::flow::graph);
        for (std::size_t node = 0; node < length; ++node) {
            HostState* state = &state_;
            nodes_.emplace_back(*graph_, tbb::flow::unlimited,
                                [state, node](std::uint64_t sum) { return state->run(node, sum); });
            if (node > 0)
                tbb::flow::make_edge(nodes_[node - 1], nodes_[node]);
        }
    }

    HostState state_;
    std::unique_ptr<tbb::flow::graph> graph_;
    std::deque<FlowNode> nodes_;
};

} // namespace OskanBench
