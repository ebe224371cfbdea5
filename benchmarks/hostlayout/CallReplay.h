#pragma once

#include "support/GraphShape.h"

#include <oskan/data_flow/nodes/Node.h>
#include <oskan/data_flow/nodes/NodeMutex.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace OskanBench {

// The calls that the controller's walk makes on the nodes of a graph, made in the walk's order
// but without the walk: no links followed, no path kept, no status or processing flag read or
// written. On arrival at a node, isReady; after its producers, isReady again; to process it, a
// node lock (one of the replay's own) taken, the processing callbacks (none) asked, process, the
// lock released. The order comes from the graph's shape, as a walk meets the nodes when no output
// holds data. What a walk costs beyond a replay is the walk's own work.
class CallReplay
{
public:
    // `nodes` are the graph's nodes, numbered as in `shape`.
    CallReplay(const GraphShape& shape, std::vector<Oskan::DataFlow::Node*> nodes);

    // One walk's calls.
    void run();
    // flush on every node, in numbering order, as flushGraph does.
    void flush();

private:
    enum class Call : std::uint8_t
    {
        eArrival,
        eAfterProducers,
        eProcess
    };

    struct Event
    {
        std::size_t node;
        Call call;
    };

    void record(const GraphShape& shape);
    bool makeCallbacks(Oskan::DataFlow::Node* node) const;
    void process(std::size_t node);

    std::vector<Oskan::DataFlow::Node*> nodes_;
    std::vector<Event> events_;
    std::unique_ptr<Oskan::DataFlow::NodeMutex[]> locks_;
    std::set<bool (*)(Oskan::DataFlow::Node*)> callbacks_;
};

} // namespace OskanBench
