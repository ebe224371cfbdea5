#pragma once

#include "GraphShape.h"
#include "PeerArena.h"

#include <oneapi/tbb/flow_graph.h>

#include <cstddef>
#include <deque>
#include <memory>

namespace OskanBench {

// A tbb::flow::graph of the given shape in the peer arena. Each flow node runs
// `work.process(i)` once all its producers have run; `run` starts the leaves and waits for the
// sink, and `flush` has `work.flush(i)` called on every node, as the framework's flushGraph does.
// `Work` provides `void process(std::size_t)` and `void flush(std::size_t)`; `Policy` is empty (the
// default policy) or tbb::flow::lightweight.
template <class Work, class... Policy>
class FlowGraphPeer
{
public:
    FlowGraphPeer(const GraphShape& shape, Work& work) : work_(work)
    {
        peerArena().execute([&] { build(shape); });
    }

    void run()
    {
        peerArena().execute([&] {
            start_->try_put(tbb::flow::continue_msg());
            graph_->wait_for_all();
        });
    }

    void flush()
    {
        for (std::size_t node = 0; node < nodes_.size(); ++node)
            work_.flush(node);
    }

    ~FlowGraphPeer()
    {
        peerArena().execute([&] {
            nodes_.clear();
            start_.reset();
            graph_.reset();
        });
    }

private:
    using FlowNode = tbb::flow::continue_node<tbb::flow::continue_msg, Policy...>;

    // The graph is made inside the arena so that it runs there.
    void build(const GraphShape& shape)
    {
        graph_.reset(new tbb::flow::graph);
        start_.reset(new tbb::flow::broadcast_node<tbb::flow::continue_msg>(*graph_));
        for (std::size_t node = 0; node < shape.size(); ++node) {
            Work* work = &work_;
            nodes_.emplace_back(*graph_, [work, node](const tbb::flow::continue_msg&) {
                work->process(node);
                return tbb::flow::continue_msg();
            });
            if (shape.producersOf(node).empty())
                tbb::flow::make_edge(*start_, nodes_.back());
            for (std::size_t producer : shape.producersOf(node))
                tbb::flow::make_edge(nodes_[producer], nodes_.back());
        }
    }

    Work& work_;
    std::unique_ptr<tbb::flow::graph> graph_;
    std::unique_ptr<tbb::flow::broadcast_node<tbb::flow::continue_msg>> start_;
    std::deque<FlowNode> nodes_;
};

} // namespace OskanBench
