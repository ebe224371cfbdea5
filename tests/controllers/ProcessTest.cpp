/*
 * Runs small graphs through Controller::process() and checks which nodes the walk processes, in
 * what order, and what state it leaves behind. A walk starts at the sink, goes up through inputs
 * whose producers hold no data, and processes nodes on the way back down. Most checks compare the
 * names in a shared CallLog with an expected list. Outputs and processing flags outlive a run, so
 * a test that wants a full second run calls flushGraph() first.
 */
#include "controllers/ControllerTestGraph.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/internal/ControllerImpl.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace OskanTest;
using Oskan::InternalException;

namespace {

class ProcessTest : public LibraryTest
{};

// Two branches into the sink E:  A -> B -> E.in0  and  C -> D -> E.in1.
struct TwoBranches
{
    explicit TwoBranches(CallLog* log)
        : a("A", 0, 1, log), b("B", 1, 1, log), c("C", 0, 1, log), d("D", 1, 1, log), e("E", 2, 0, log)
    {
        Oskan::DataFlow::Connect(b.in(0), a.out(0));
        Oskan::DataFlow::Connect(e.in(0), b.out(0));
        Oskan::DataFlow::Connect(d.in(0), c.out(0));
        Oskan::DataFlow::Connect(e.in(1), d.out(0));
    }
    void addTo(Controller& controller)
    {
        for (TestNode* node : {&a, &b, &c, &d, &e})
            controller.addNode(node);
        controller.setSinkNode(&e);
    }
    // Gives null for an unknown name, and the caller dereferences the result at once, so the names
    // in a test's table must be among A to E.
    TestNode* byName(const std::string& name)
    {
        for (TestNode* node : {&a, &b, &c, &d, &e})
            if (std::string(node->name().c_str()) == name)
                return node;
        return nullptr;
    }
    TestNode a, b, c, d, e;
};

// The node that a processing callback vetoes, by name.
std::string gVetoed;
// Returning false vetoes the node. The name comes from a global because the callback is a plain
// function pointer and can capture nothing; set it before process() is called.
bool vetoByName(Node* node)
{
    return std::string(node->name().c_str()) != gVetoed;
}

// With stop() doing nothing, a cancelled controller never reaches the stopped state, which gives
// flushGraph() a reason to refuse.
class RefusingStopController : public Controller
{
public:
    void stop() override {}
};

class FlushLoggingNode : public TestNode
{
public:
    FlushLoggingNode(const String& name, CallLog& log) : TestNode(name, 0, 0), log_(log) {}
    void flush() override
    {
        log_.record(std::string(name().c_str()) + ".flush");
        TestNode::flush();
    }

private:
    // Held by reference, so the log must outlive the node.
    CallLog& log_;
};

} // namespace

// The sink's inputs are served in order, each branch from its far end. With data in B, E.in0 is
// satisfied and A is not visited either, so only C, D and E run. A veto ends the whole walk rather
// than one branch: vetoing B leaves just A processed, and C and D are never reached.
TEST_F(ProcessTest, WalkProcessesProducersDepthFirstInInputOrder)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> withData; // outputs holding data before the run
        std::string vetoed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing holds data", {}, "", {"A", "B", "C", "D", "E"}},
        {"first input's producer holds data", {"B"}, "", {"C", "D", "E"}},
        {"sink ready at once", {"B", "D"}, "", {"E"}},
        {"producer further up holds data", {"A", "C"}, "", {"B", "D", "E"}},
        {"veto on the first branch", {}, "B", {"A"}},
        {"veto on the second branch", {}, "D", {"A", "B", "C"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        CallLog log;
        TwoBranches graph(&log);
        for (const std::string& name : test.withData)
            graph.byName(name)->out(0).setDataPtr(&graph);
        Controller controller;
        graph.addTo(controller);
        gVetoed = test.vetoed;
        controller.registerProcessingCallback(&vetoByName);

        controller.process();
        EXPECT_EQ(processed(log), test.expected);
        // Holds for the vetoed cases too: a walk cut short still ends stopped, with no node left
        // marked.
        EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
        for (TestNode* node : {&graph.a, &graph.b, &graph.c, &graph.d, &graph.e})
            EXPECT_FALSE(node->isProcessing());
    }
}

// After the first run A and B still hold their output, so the second run processes C alone. C has
// no output that could mark it as done, which makes it run every time. Flushing empties the
// outputs, and the third run starts from A again.
TEST_F(ProcessTest, SecondRunProcessesOnlyWhatIsNotReadyUntilFlushed)
{
    CallLog log;
    Chain chain({"A", "B", "C"}, &log);
    Controller controller;
    chain.addTo(controller);
    controller.process();
    controller.process();
    EXPECT_EQ(processed(log), (std::vector<std::string>{"A", "B", "C", "C"}));

    log.clear();
    EXPECT_TRUE(controller.flushGraph());
    controller.process();
    EXPECT_EQ(processed(log), (std::vector<std::string>{"A", "B", "C"}));
}

// Source -> X -> Y -> Sink, where Y has a spare output that a case may link back to X.
struct LineWithSpareOutput
{
    explicit LineWithSpareOutput(CallLog* log)
        : source("Source", 0, 1, log), x("X", 1, 1, log), y("Y", 1, 2, log), sink("Sink", 1, 0, log)
    {
        Oskan::DataFlow::Connect(x.in(0), source.out(0));
        Oskan::DataFlow::Connect(y.in(0), x.out(0));
        Oskan::DataFlow::Connect(sink.in(0), y.out(0));
    }
    void addTo(Controller& controller)
    {
        for (TestNode* node : {&source, &x, &y, &sink})
            controller.addNode(node);
        controller.setSinkNode(&sink);
    }
    TestNode source, x, y, sink;
};

// The context of a walk's check: the node, and the input when `input` is given.
std::string walkContext(const TestNode& node, const char* input = nullptr)
{
    return "node " + std::string(node.debugId()) + (input != nullptr ? std::string(", input ") + input : "");
}

// Each broken graph stops the walk with its check's text and says where: the node whose input
// leads nowhere (and that input), or the node met again on its own path (Y, reached from the sink,
// then X, then Y again).
TEST_F(ProcessTest, BrokenGraphsReachTheCallerWithTheirText)
{
    // Declared outside the loop so that it outlives each graph whose input is linked to it.
    TestOutput orphanOutput("orphan", nullptr);
    struct Case
    {
        const char* name;
        std::function<void(LineWithSpareOutput&, Controller&)> breakGraph;
        const char* text;
        std::function<std::string(const LineWithSpareOutput&)> context;
    };
    const Case cases[] = {
        {"no sink", [](LineWithSpareOutput&, Controller& c) { c.setSinkNode(nullptr); }, "pSink",
         [](const LineWithSpareOutput&) { return std::string(); }},
        {"unlinked input", [](LineWithSpareOutput& g, Controller&) { g.x.in(0).disconnect(); }, "producerOutput",
         [](const LineWithSpareOutput& g) { return walkContext(g.x, "in0"); }},
        {"output without a node",
         [&](LineWithSpareOutput& g, Controller&) { Oskan::DataFlow::Connect(g.x.in(0), orphanOutput); }, "producer",
         [](const LineWithSpareOutput& g) { return walkContext(g.x, "in0"); }},
        {"cycle of links", [](LineWithSpareOutput& g, Controller&) { Oskan::DataFlow::Connect(g.x.in(0), g.y.out(1)); },
         "Cycle of links: the node is its own producer", [](const LineWithSpareOutput& g) { return walkContext(g.y); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        CallLog log;
        LineWithSpareOutput graph(&log);
        Controller controller;
        graph.addTo(controller);
        // Must follow addTo(), which sets the sink and would otherwise undo the "no sink" case.
        test.breakGraph(graph, controller);
        try
        {
            controller.process();
            ADD_FAILURE() << "no exception";
        }
        catch (const InternalException& exception)
        {
            EXPECT_STREQ(exception.text(), test.text);
            EXPECT_EQ(exception.context(), test.context(graph));
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(std::string(exception.file()).rfind("source/oskan/data_flow/", 0), 0u) << exception.file();
        }
        EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
        // The check fails on the way up from the sink, before a node has been processed, so even
        // the intact part of the graph is untouched.
        EXPECT_TRUE(processed(log).empty());

        // Repaired, the same graph is processed: a failed walk leaves no trace on the nodes.
        Oskan::DataFlow::Connect(graph.x.in(0), graph.source.out(0));
        // Both repairs are made for every case: relinking X mends the three broken links, and this
        // line mends the missing sink.
        controller.setSinkNode(&graph.sink);
        controller.process();
        EXPECT_EQ(processed(log), (std::vector<std::string>{"Source", "X", "Y", "Sink"}));
    }
}

// The flag is set by hand, with no other walk at work on the node, so process() returns instead of
// waiting. Flagging B (index 1) also keeps A from running, because the walk comes from the sink
// and does not go past B. The flag stays set, since this walk did not set it.
TEST_F(ProcessTest, NodeMarkedAsProcessingIsSkipped)
{
    for (std::size_t flagged : {1u, 2u})
    {
        SCOPED_TRACE(flagged);
        CallLog log;
        Chain chain({"A", "B", "C"}, &log);
        Controller controller;
        chain.addTo(controller);
        chain.node(flagged).setProcessing(true);
        controller.process();
        EXPECT_TRUE(processed(log).empty());
        EXPECT_TRUE(chain.node(flagged).isProcessing());
    }
}

// A walk that reaches a node another walk is processing waits until that walk is done with it,
// then goes on: B's run returns only with its sink processed, from the data that A's walk put
// out.
TEST_F(ProcessTest, AWalkMeetingANodeInAnotherWalkWaitsForIt)
{
    Chain chain({"Shared", "Sink"});
    Gate entered;
    Gate release;
    // Holds A's walk inside the shared node until the test opens `release`. The node belongs to
    // both graphs: it is the sink of A and the source of B.
    chain.node(0).work = [&](TestNode&) {
        entered.open();
        release.waitOpen();
    };
    Controller a;
    a.addNode(&chain.node(0));
    a.setSinkNode(&chain.node(0));
    Controller b;
    chain.addTo(b);
    std::thread first([&] { a.process(); });
    ASSERT_TRUE(entered.waitOpen());
    // Written by the second thread and read only after its join(), so it needs no lock. The -1
    // cannot be mistaken for a real count.
    int sinkRunsWhenBReturned = -1;
    std::thread second([&] {
        b.process();
        sinkRunsWhenBReturned = chain.sink().processCount();
    });
    // Gives B's walk time to reach the shared node; the test holds either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release.open();
    first.join();
    second.join();
    EXPECT_EQ(sinkRunsWhenBReturned, 1);
    // One run serves both walks: once A is done the shared node holds data, so B takes it without
    // processing the node again.
    EXPECT_EQ(chain.node(0).processCount(), 1);
}

// The exception leaves B's flag set, and a later walk then takes B for a node in progress and
// skips it. That is why the second process() neither throws nor raises B's count above 1. Flushing
// clears the flag and A's data, so the last run covers the whole chain.
TEST_F(ProcessTest, FailingNodeKeepsItsProcessingFlagUntilFlushed)
{
    CallLog log;
    Chain chain({"A", "B", "C"}, &log);
    Controller controller;
    chain.addTo(controller);
    chain.node(1).work = [](TestNode&) { throw HookFailure("B failed"); };

    EXPECT_THROW(controller.process(), HookFailure);
    EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
    EXPECT_TRUE(chain.node(1).isProcessing());
    EXPECT_EQ(processed(log), (std::vector<std::string>{"A", "B"}));

    // Treated as being processed elsewhere: skipped, without a second failure.
    EXPECT_NO_THROW(controller.process());
    EXPECT_EQ(chain.node(1).processCount(), 1);

    chain.node(1).work = nullptr;
    EXPECT_TRUE(controller.flushGraph());
    EXPECT_FALSE(chain.node(1).isProcessing());
    log.clear();
    controller.process();
    EXPECT_EQ(processed(log), (std::vector<std::string>{"A", "B", "C"}));
}

// A node added twice is flushed twice, in the order of the addNode() calls. The controller is
// cancelled first to show that flushGraph() brings it to the stopped state before it reports
// success. When stop() has no effect, flushGraph() returns false and flushes no node.
TEST_F(ProcessTest, FlushGraphFlushesEveryListedNodeInListOrder)
{
    CallLog log;
    FlushLoggingNode first("First", log), second("Second", log);
    {
        Controller controller;
        for (Node* node : {static_cast<Node*>(&second), static_cast<Node*>(&first), static_cast<Node*>(&second)})
            controller.addNode(node);
        first.setProcessing(true);
        controller.cancelProcess();
        EXPECT_TRUE(controller.flushGraph());
        EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
        EXPECT_EQ(log.entries(), (std::vector<std::string>{"Second.flush", "First.flush", "Second.flush"}));
        EXPECT_FALSE(first.isProcessing());
        controller.getImpl()->resetIfCancelled();
    }
    log.clear();
    RefusingStopController refusing;
    refusing.addNode(&first);
    refusing.cancelProcess();
    EXPECT_FALSE(refusing.flushGraph());
    EXPECT_TRUE(log.entries().empty());
    refusing.getImpl()->resetIfCancelled();
}

// A walk that recursed once per node would need 100000 nested calls here. Checking both ends is
// enough to show that it climbed to the source and came back to the sink.
TEST_F(ProcessTest, LongChainIsProcessedWithoutGrowingTheCallStack)
{
    Chain chain(100000, "Link");
    Controller controller;
    chain.addTo(controller);
    controller.process();
    EXPECT_EQ(chain.node(0).processCount(), 1);
    EXPECT_EQ(chain.sink().processCount(), 1);
    EXPECT_EQ(controller.controllerStatus(), Controller::eStopped);
}
