#pragma once

#include "stress/RunRecord.h"
#include "stress/StressNode.h"

#include <oskan/data_flow/controllers/Controller.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace OskanTest {

// A random acyclic graph of stress nodes: every input of node i is linked to its own output of
// a node before i, every node has at least one output, and the last node is the sink. Some
// nodes work in slices; some fail in their processing or in a slice.
class StressGraph
{
public:
    StressGraph(std::mt19937_64& random, RunRecord& record, const std::string& prefix);
    StressGraph(const StressGraph&) = delete;
    StressGraph& operator=(const StressGraph&) = delete;

    std::size_t size() const { return nodes_.size(); }
    StressNode& node(std::size_t i) { return *nodes_.at(i); }
    const StressNode& node(std::size_t i) const { return *nodes_.at(i); }
    StressNode& sink() { return *nodes_.back(); }

    void addTo(Oskan::DataFlow::Controller& controller);
    // A new random behaviour for one node.
    void changeBehaviour(std::mt19937_64& random);
    // Swaps the producers of two inputs where the graph stays acyclic; false when the pair
    // picked does not allow it.
    bool rewire(std::mt19937_64& random);
    // The first place where an input and an output disagree about their link, or "".
    std::string linkFault() const;

    static Behaviour randomBehaviour(std::mt19937_64& random);

private:
    struct InputRef
    {
        StressNode* consumer;
        std::size_t input;
    };

    std::vector<InputRef> linkedInputs() const;

    std::vector<std::unique_ptr<StressNode>> nodes_;
};

} // namespace OskanTest
