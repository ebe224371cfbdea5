#pragma once

#include "HostState.h"

#include "support/GraphShape.h"
#include "support/PeerArena.h"

#include <oneapi/tbb/flow_graph.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace OskanBench {

// A graph of any shape as a tbb::flow::graph of continue_nodes in the peer arena: each node runs
// once all its producers have, reading their values from the plain vector of node state
// (HostState). `Policy` is empty (the default policy) or tbb::flow::lightweight.
template <class... Policy>
class HostDagFlowGraph
{
public:
    explicit HostDagFlowGraph(const GraphShape& shape) : shape_(shape), state_(shape.size())
    {
        peerArena().execute([&] { build(); });
    }

    ~HostDagFlowGraph()
    {
        peerArena().execute([&] {
            nodes_.clear();
            graph_.reset();
        });
    }

    HostDagFlowGraph(const HostDagFlowGraph&) = delete;
    HostDagFlowGraph& operator=(const HostDagFlowGraph&) = delete;

    // Puts a message into every source and waits for the whole graph.
    void run()
    {
        peerArena().execute([&] {
            for (FlowNode* source : sources_)
                source->try_put(tbb::flow::continue_msg());
            graph_->wait_for_all();
        });
    }

    std::uint64_t sinkValue() const { return state_.value(shape_.sink()); }

private:
    using FlowNode = tbb::flow::continue_node<tbb::flow::continue_msg, Policy...>;

    void build()
    {
        graph_.reset(new tbb::flow::graph);
        for (std::size_t node = 0; node < shape_.size(); ++node) {
            const std::vector<std::size_t>* producers = &shape_.producersOf(node);
            HostState* state = &state_;
            nodes_.emplace_back(*graph_, [state, producers, node](const tbb::flow::continue_msg&) {
                std::uint64_t sum = 0;
                for (std::size_t producer : *producers)
                    sum += state->value(producer);
                state->run(node, sum);
                return tbb::flow::continue_msg();
            });
            if (producers->empty())
                sources_.push_back(&nodes_.back());
            for (std::size_t producer : *producers)
                tbb::flow::make_edge(nodes_[producer], nodes_.back());
        }
    }

    GraphShape shape_;
    HostState state_;
    std::unique_ptr<tbb::flow::graph> graph_;
    std::deque<FlowNode> nodes_;
    std::vector<FlowNode*> sources_;
};

} // namespace OskanBench
