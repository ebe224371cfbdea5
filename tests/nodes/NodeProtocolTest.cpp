/*
 * Checks the order in which a node runs its own steps and its connectors' hooks during process and
 * flush, when it counts as ready, how it is cut out of a graph and how it prints itself. Test
 * nodes write their calls into a CallLog, and the tests compare the whole log, so an extra,
 * missing or reordered call fails. Readiness is tested with a table of cases over one small graph
 * of two producers and a consumer.
 */
#include "support/LibraryTest.h"
#include "support/TestConnectors.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Oskan::DataFlow;
using OskanTest::CallLog;
using OskanTest::HookFailure;
using OskanTest::TestNode;

using Entries = std::vector<std::string>;
using NodeProtocol = OskanTest::LibraryTest;

// Logs its own protocol steps around the base operations, to show that process and flush call
// them through the virtual table.
class StepLoggingNode : public TestNode
{
public:
    // The base gets the same log for the connector hooks and the work, so both kinds of entry land
    // in one sequence. The log is held by reference and must outlive the node.
    StepLoggingNode(std::size_t inputs, std::size_t outputs, CallLog& log)
        : TestNode("N", inputs, outputs, &log), log_(log)
    {}

    // Records before calling the base, so the step's own entry precedes those of the connectors it
    // visits; the other overrides do the same. Without the base call the connector entries would
    // be missing.
    void flushInputs() override
    {
        log_.record("N.flushInputs");
        TestNode::flushInputs();
    }
    void flushOutputs() override
    {
        log_.record("N.flushOutputs");
        TestNode::flushOutputs();
    }

protected:
    void preProcess() override
    {
        log_.record("N.preProcess");
        TestNode::preProcess();
    }
    void postProcess() override
    {
        log_.record("N.postProcess");
        TestNode::postProcess();
    }

private:
    CallLog& log_;
};

TEST_F(NodeProtocol, DefaultsOfTheHooksTheLibraryNeverCalls)
{
    TestNode node("Blur", 0, 0);
    EXPECT_FALSE(node.canEmit());
    EXPECT_TRUE(node.hasBufferChanged());
    // Neither emit nor wait may lead to processing: the count is still 0 afterwards.
    node.emit();
    node.wait();
    EXPECT_EQ(node.processCount(), 0);

    const Node::BlockedRange range = node.rangeToProcess();
    EXPECT_EQ(range.unitsPerIndex, 0u);
    EXPECT_EQ(range.indexCount, 0u);
    EXPECT_EQ(range.reserved, 0u);

    try
    {
        node.processSlice(0, 1);
        FAIL() << "the default processSlice returned";
    }
    catch (const Oskan::InternalException& error)
    {
        EXPECT_STREQ(error.text(), "0");
        EXPECT_GT(error.line(), 0);
    }
}

// ---- Readiness --------------------------------------------------------------------------------

enum class OutputState
{
    eEmpty,
    eProduced,
    eBound,
    eBoundThenCleared
};

// One row of the readiness table. The first input is linked in every row, so there is a flag for
// the second one only.
struct ReadinessCase
{
    const char* name;
    bool firstProducerHasData;
    bool secondProducerHasData;
    bool secondInputConnected;
    OutputState output;
    bool ready;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadinessCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ReadinessCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class Readiness : public OskanTest::LibraryTest, public ::testing::WithParamInterface<ReadinessCase>
{};

TEST_P(Readiness, FollowsOutputsThenInputs)
{
    const ReadinessCase& c = GetParam();
    // Only the address matters here: a non-null pointer stands for data.
    int value = 0;
    TestNode first("First", 0, 1);
    TestNode second("Second", 0, 1);
    TestNode node("Node", 2, 1);
    Connect(node.in(0), first.out(0));
    if (c.secondInputConnected)
        Connect(node.in(1), second.out(0));
    first.out(0).setDataPtr(c.firstProducerHasData ? &value : nullptr);
    second.out(0).setDataPtr(c.secondProducerHasData ? &value : nullptr);
    switch (c.output)
    {
    case OutputState::eEmpty:
        break;
    case OutputState::eProduced:
        node.out(0).setDataPtr(&value);
        break;
    case OutputState::eBound:
        node.out(0).setBoundData(&value);
        break;
    case OutputState::eBoundThenCleared:
        node.out(0).setBoundData(&value);
        node.out(0).setDataPtr(nullptr);
        break;
    }
    EXPECT_EQ(node.isReady(), c.ready);
}

// A node is ready when each input is linked to a producer holding data and its output holds no
// data of its own; bound data does not block it. In SecondInputUnconnected both producers hold
// data, yet the missing link alone gives false. The row names become test name suffixes, so they
// must be unique and valid there.
INSTANTIATE_TEST_SUITE_P(
    Cases, Readiness,
    ::testing::Values(ReadinessCase{"AllInputsFed", true, true, true, OutputState::eEmpty, true},
                      ReadinessCase{"OwnDataOnTheOutput", true, true, true, OutputState::eProduced, false},
                      ReadinessCase{"BoundDataOnTheOutput", true, true, true, OutputState::eBound, true},
                      ReadinessCase{"BoundOutputWithoutData", true, true, true, OutputState::eBoundThenCleared, true},
                      ReadinessCase{"SecondProducerEmpty", true, false, true, OutputState::eEmpty, false},
                      ReadinessCase{"FirstProducerEmpty", false, true, true, OutputState::eEmpty, false},
                      ReadinessCase{"SecondInputUnconnected", true, true, false, OutputState::eEmpty, false}),
    [](const ::testing::TestParamInfo<ReadinessCase>& info) { return std::string(info.param.name); });

TEST_F(NodeProtocol, ANodeIsReadyAgainOnceItsOutputIsFlushed)
{
    TestNode bare("Bare", 0, 0);
    EXPECT_TRUE(bare.isReady()) << "no connectors: ready";

    TestNode source("Source", 0, 1);
    source.process();
    EXPECT_FALSE(source.isReady()) << "its own output holds data";
    source.flush();
    EXPECT_TRUE(source.isReady());
}

// ---- Process and flush ------------------------------------------------------------------------

TEST_F(NodeProtocol, ProcessRunsTheInputHooksAroundTheWork)
{
    CallLog log;
    TestNode node("N", 2, 1, &log);
    // Neither input is linked, so the node is not ready, and still the work runs: process leaves
    // the readiness check to its caller.
    node.process();
    EXPECT_EQ(log.entries(),
              (Entries{"in0.preProcess", "in1.preProcess", "N.process", "in0.postProcess", "in1.postProcess"}));

    log.clear();
    TestNode bare("Bare", 0, 0, &log);
    bare.process();
    EXPECT_EQ(log.entries(), (Entries{"Bare.process"}));
}

TEST_F(NodeProtocol, OverriddenStepsRunInsideProcessAndFlush)
{
    CallLog log;
    StepLoggingNode node(1, 1, log);
    node.process();
    node.setProcessing(true);
    node.flush();
    EXPECT_EQ(log.entries(), (Entries{"N.preProcess", "in0.preProcess", "N.process", "N.postProcess", "in0.postProcess",
                                      "N.flushInputs", "in0.flush", "N.flushOutputs", "out0.flush"}));
    EXPECT_FALSE(node.isProcessing());
}

TEST_F(NodeProtocol, FlushVisitsInputsThenOutputsAndClearsTheProcessingFlag)
{
    CallLog log;
    TestNode node("N", 2, 2, &log);
    // Set by hand, so that the false at the end is the doing of flush.
    node.setProcessing(true);
    node.flush();
    EXPECT_EQ(log.entries(), (Entries{"in0.flush", "in1.flush", "out0.flush", "out1.flush"}));
    EXPECT_FALSE(node.isProcessing());
}

TEST_F(NodeProtocol, AFailingStepStopsTheLaterSteps)
{
    struct Case
    {
        const char* hook;
        // The calls up to and including the failing one, since a hook is logged before it throws.
        // When postProcess fails, in0 throws after both preProcess calls and the work, so
        // in1.postProcess is missing.
        Entries processLog;
    };
    const Case cases[] = {
        {"preProcess", {"in0.preProcess"}},
        {"postProcess", {"in0.preProcess", "in1.preProcess", "N.process", "in0.postProcess"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hook);
        CallLog log;
        TestNode node("N", 2, 0, &log);
        node.in(0).probe.failingHook = c.hook;
        EXPECT_THROW(node.process(), HookFailure);
        EXPECT_EQ(log.entries(), c.processLog);
    }

    CallLog log;
    TestNode node("N", 1, 1, &log);
    node.in(0).probe.failingHook = "flush";
    node.setProcessing(true);
    // The failure in in0 comes before the outputs are visited and before the flag is cleared, so
    // out0.flush is missing from the log.
    EXPECT_THROW(node.flush(), HookFailure);
    EXPECT_EQ(log.entries(), (Entries{"in0.flush"}));
    EXPECT_TRUE(node.isProcessing()) << "a failed flush leaves the flag as it was";
}

// ---- Disconnect -------------------------------------------------------------------------------

TEST_F(NodeProtocol, DisconnectCutsANodeOutOfAChain)
{
    TestNode reader("Reader", 0, 1);
    TestNode blur("Blur", 2, 2);
    TestNode writer("Writer", 1, 0);
    TestNode spare("Spare", 0, 1);
    Connect(blur.in(0), reader.out(0));
    Connect(blur.in(1), spare.out(0));
    // blur.out(1) stays unlinked, so disconnect must also cope with a connector that has no peer.
    // Cutting the node out does not join its neighbours: reader and writer both end up with null
    // links.
    Connect(writer.in(0), blur.out(0));

    blur.disconnect();

    EXPECT_EQ(reader.out(0).connectedInput(), nullptr);
    EXPECT_EQ(spare.out(0).connectedInput(), nullptr);
    EXPECT_EQ(writer.in(0).connectedOutput(), nullptr);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(blur.in(i).connectedOutput(), nullptr);
        EXPECT_EQ(blur.out(i).connectedInput(), nullptr);
    }
}

// ---- Text dump --------------------------------------------------------------------------------

TEST_F(NodeProtocol, DebugWriteListsEveryConnectionFromProducerToConsumer)
{
    TestNode reader("Reader", 0, 1);
    TestNode blur("Blur", 2, 2);
    TestNode writer("Writer", 1, 0);
    Connect(blur.in(0), reader.out(0));
    Connect(writer.in(0), blur.out(1));

    std::ostringstream text;
    // The bar marks where the dump stops and shows that it ends with a line break. Connection
    // lines run from producer to consumer, so Blur stands on the right in its input lines and on
    // the left in its output lines.
    text << blur << "|";
    EXPECT_EQ(text.str(), "Node Blur [0]\n"
                          "  2 inputs\n"
                          "  Reader [0] : out0 -> Blur [0] : in0\n"
                          "  <unconnected> : <unconnected> -> Blur [0] : in1\n"
                          "  2 outputs\n"
                          "  Blur [0] : out0 -> <unconnected> : <unconnected>\n"
                          "  Blur [0] : out1 -> Writer [0] : in0\n"
                          "|");
}

} // namespace
