/*
 * Turns a graph's shape into a flat list of events once, at construction, so that run can repeat
 * the same calls with no decisions left to make. record simulates the walk on node numbers alone
 * and calls no node. run then maps each number to its node through nodes_, while flush goes over
 * nodes_ directly.
 */
#include "CallReplay.h"

#include <benchmark/benchmark.h>

#include <utility>

namespace OskanBench {

// nodes_ is declared before locks_, so its size is known when the lock array is allocated.
CallReplay::CallReplay(const GraphShape& shape, std::vector<Oskan::DataFlow::Node*> nodes)
    : nodes_(std::move(nodes)), locks_(new Oskan::DataFlow::NodeMutex[nodes_.size()])
{
    record(shape);
}

// Follows the shape from the sink, depth first and in input order, as a walk does when no output
// holds data yet: a node is ready when all its producers hold data and it does not.
void CallReplay::record(const GraphShape& shape)
{
    std::vector<bool> holdsData(shape.size(), false);
    auto ready = [&](std::size_t node) {
        for (std::size_t producer : shape.producersOf(node)) {
            if (!holdsData[producer])
                return false;
        }
        return !holdsData[node];
    };
    struct Step
    {
        std::size_t node;
        std::size_t nextInput;
    };
    std::vector<Step> path;
    auto arrive = [&](std::size_t node) {
        events_.push_back({node, Call::eArrival});
        if (!ready(node)) {
            path.push_back({node, 0});
            return;
        }
        events_.push_back({node, Call::eProcess});
        holdsData[node] = true;
    };
    // For a chain 0, 1, 2 with sink 2 this records arrivals at 2, 1 and 0, process 0, then
    // after-producers and process for 1, and the same for 2.
    arrive(shape.sink());
    while (!path.empty()) {
        Step& step = path.back();
        const std::vector<std::size_t>& producers = shape.producersOf(step.node);
        // A producer shared with an earlier branch may already hold data, and is passed over
        // without an arrival.
        while (step.nextInput < producers.size() && holdsData[producers[step.nextInput]])
            ++step.nextInput;
        if (step.nextInput < producers.size()) {
            // The index moves on before arrive runs, since arrive may grow path and leave step
            // dangling.
            arrive(producers[step.nextInput++]);
            continue;
        }
        const std::size_t node = step.node;
        path.pop_back();
        events_.push_back({node, Call::eAfterProducers});
        events_.push_back({node, Call::eProcess});
        holdsData[node] = true;
    }
}

bool CallReplay::makeCallbacks(Oskan::DataFlow::Node* node) const
{
    for (bool (*callback)(Oskan::DataFlow::Node*) : callbacks_) {
        if (!callback(node))
            return false;
    }
    return true;
}

void CallReplay::process(std::size_t index)
{
    Oskan::DataFlow::Node* node = nodes_[index];
    locks_[index].lock();
    if (makeCallbacks(node))
        node->process();
    locks_[index].unlock();
}

void CallReplay::run()
{
    for (const Event& event : events_) {
        Oskan::DataFlow::Node* node = nodes_[event.node];
        switch (event.call) {
        case Call::eArrival:
            benchmark::DoNotOptimize(node->isReady());
            break;
        case Call::eAfterProducers:
            benchmark::DoNotOptimize(node->isReady());
            break;
        case Call::eProcess:
            process(event.node);
            break;
        }
    }
}

void CallReplay::flush()
{
    for (Oskan::DataFlow::Node* node : nodes_)
        node->flush();
}

} // namespace OskanBench
