/*
 * Compares the text that a graph, node, parameter or metadata dump writes during an attempt with
 * the text the same dump wrote just before. dump() builds a fresh DumpedGraph per attempt, writes
 * it once outside Attempt::run for the expected text and once inside, then checks the graph
 * whatever the outcome was. diagnosticSweepCases() supplies the writing functions; those that
 * follow the graph start at its sink, so they have to reach the other nodes through the
 * connections.
 */
#include "failure/SweepFixtures.h"

#include <oskan/data_flow/DataFlow.h>

#include <functional>
#include <sstream>

namespace OskanTest {

namespace {

using Oskan::DataFlow::Connect;
using Oskan::DataFlow::NodeDebugUtils::getReachableNodes;

// source -> middle -> sink, with a loose input on the middle node and a parameter; every name is
// long, so that each copy a dump makes allocates.
struct DumpedGraph
{
    // The nodes are created without connectors and get these by address. looseIn is added but not
    // passed to Connect, so the dumps also meet an unconnected input.
    DumpedGraph()
    {
        source.addOutput(&sourceOut);
        middle.addInput(&middleIn);
        middle.addInput(&looseIn);
        middle.addOutput(&middleOut);
        sink.addInput(&sinkIn);
        Connect(middleIn, sourceOut);
        Connect(sinkIn, middleOut);
        middle.registerParameter(&parameter);
    }

    std::vector<const Node*> nodes() const { return {&source, &middle, &sink}; }

    // The nodes come before the connectors, which take their addresses. Members are destroyed in
    // reverse order, so the parameter and the connectors go while the nodes they were added to
    // still exist.
    TestNode source{longName("source of the dump"), 0, 0};
    TestNode middle{longName("middle of the dump"), 0, 0};
    TestNode sink{longName("sink of the dump"), 0, 0};
    TestOutput sourceOut{longName("source output"), &source};
    TestInput middleIn{longName("middle input"), &middle};
    TestInput looseIn{longName("loose input"), &middle};
    TestOutput middleOut{longName("middle output"), &middle};
    TestInput sinkIn{longName("sink input"), &sink};
    TestParameter parameter{longName("dumped parameter"), 5};
    Oskan::DataFlow::NodeMetaData record{longName("dumped record"), longName("ns"),    longName("vendor"), 4,
                                         longName("description"),   longName("client")};
};

using Dump = std::function<void(std::ostream&, DumpedGraph&)>;

// The dump either fails with std::bad_alloc or writes what it writes without a failure; the graph
// is the same either way.
void dump(Attempt& attempt, const Dump& write)
{
    DumpedGraph graph;
    std::ostringstream expected;
    // Both texts come from the same graph object, so whatever in them depends on its own objects
    // agrees.
    write(expected, graph);
    const String middleName = graph.middle.name();
    std::ostringstream written;
    const Outcome outcome = attempt.run([&] { write(written, graph); });
    expectOutward(outcome);
    // A dump that failed may have written part of its text, so the text is compared after success
    // alone.
    if (outcome == Outcome::Completed)
    {
        EXPECT_EQ(written.str(), expected.str());
    }
    EXPECT_EQ(graph.middle.name(), middleName);
    EXPECT_EQ(graph.middle.numberOfInputs(), 2u);
    expectLinksConsistent(graph.nodes());
}

// Puts one name on a line in the order of the returned collection, so that order is part of the
// comparison too.
void writeReachable(std::ostream& stream, DumpedGraph& graph)
{
    for (const Node* node : getReachableNodes(&graph.sink))
        stream << node->name() << "\n";
}

} // namespace

std::vector<SweepCase> diagnosticSweepCases()
{
    using namespace Oskan::DataFlow;
    return {
        {"node dump", [](Attempt& a) { dump(a, [](std::ostream& s, DumpedGraph& g) { s << g.middle; }); }},
        {"parameter dump", [](Attempt& a) { dump(a, [](std::ostream& s, DumpedGraph& g) { s << g.parameter; }); }},
        {"parameter set dump",
         [](Attempt& a) { dump(a, [](std::ostream& s, DumpedGraph& g) { s << g.middle.parameters(); }); }},
        {"metadata dump", [](Attempt& a) { dump(a, [](std::ostream& s, DumpedGraph& g) { s << g.record; }); }},
        {"NodeDebugUtils::getReachableNodes", [](Attempt& a) { dump(a, writeReachable); }},
        {"NodeDebugUtils::writeGraph",
         [](Attempt& a) { dump(a, [](std::ostream& s, DumpedGraph& g) { NodeDebugUtils::writeGraph(s, &g.sink); }); }},
        {"GraphWriter",
         [](Attempt& a) { dump(a, [](std::ostream& s, DumpedGraph& g) { s << GraphWriter(&g.sink); }); }},
        {"NodeDebugUtils::writeDot",
         [](Attempt& a) { dump(a, [](std::ostream& s, DumpedGraph& g) { NodeDebugUtils::writeDot(s, &g.sink); }); }},
        {"DotWriter", [](Attempt& a) { dump(a, [](std::ostream& s, DumpedGraph& g) { s << DotWriter(&g.sink); }); }},
    };
}

} // namespace OskanTest
