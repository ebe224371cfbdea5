#include "support/LibraryTest.h"
#include "support/TestConnectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Oskan::DataFlow;
using OskanTest::CallLog;
using OskanTest::TestInput;
using OskanTest::TestOutput;

// An empty pair related by inheritance, so that a Derived output can be offered to a Base input
// although neither type holds anything.
struct Base
{};
struct Derived : Base
{};

using Entries = std::vector<std::string>;
using ConnectorState = OskanTest::LibraryTest;
using ConnectorCopy = OskanTest::LibraryTest;
using ConnectorCompatibility = OskanTest::LibraryTest;

// ---- Data pointer and flags -------------------------------------------------------------------

TEST_F(ConnectorState, NewConnectorsAreEmptyUnboundAndUnconnected)
{
    // Built with no inputs or outputs of its own, so the count of zero at the end shows that
    // naming the owner in a constructor registers nothing. It is declared first and so outlives
    // the connectors that point to it.
    OskanTest::TestNode owner("Owner", 0, 0);
    TestInput in("source", &owner);
    TestOutput out("result", &owner);

    // The casts give the braced list a single element type; without them its type could not be
    // deduced from two different pointer types.
    for (const Connector* connector : {static_cast<const Connector*>(&in), static_cast<const Connector*>(&out)})
    {
        EXPECT_EQ(connector->node(), &owner);
        EXPECT_FALSE(connector->hasData());
        EXPECT_EQ(connector->data(), nullptr);
        EXPECT_FALSE(connector->bound());
        EXPECT_FALSE(connector->keepsCache());
    }
    EXPECT_EQ(in.name(), "source");
    EXPECT_EQ(out.name(), "result");
    EXPECT_EQ(in.connectedOutput(), nullptr);
    EXPECT_EQ(out.connectedInput(), nullptr);
    EXPECT_FALSE(in.dataAvailable()) << "an unconnected input has no data available";
    EXPECT_EQ(owner.numberOfInputs(), 0u) << "a connector does not add itself to its node";
}

TEST_F(ConnectorState, BindingIsStickyAndSetDataPtrLeavesTheFlag)
{
    int value = 0;
    TestOutput out("result", nullptr);

    out.setDataPtr(&value);
    EXPECT_EQ(out.data(), &value);
    EXPECT_FALSE(out.bound()) << "setDataPtr does not bind";

    // setBoundData stores the pointer and raises the flag. The null setDataPtr that follows
    // empties the pointer alone, so a connector can be bound and have no data at the same time.
    out.setBoundData(&value);
    out.setDataPtr(nullptr);
    EXPECT_TRUE(out.bound());
    EXPECT_FALSE(out.hasData());

    // Unlike the bound flag, which stays up through the calls above, this one follows its argument
    // both ways.
    out.keepCache(true);
    EXPECT_TRUE(out.keepsCache());
    out.keepCache(false);
    EXPECT_FALSE(out.keepsCache());
}

TEST_F(ConnectorState, DataAvailableFollowsTheLinkedOutput)
{
    int value = 0;
    TestInput in("source", nullptr);
    TestOutput out("result", nullptr);
    // The input's own pointer is filled first, so that an answer taken from it instead of from the
    // linked output would fail the next check.
    in.setDataPtr(&value);
    Connect(in, out);
    EXPECT_FALSE(in.dataAvailable()) << "the input's own data does not count";
    // The data arrives after the link was made and still shows, so dataAvailable() looks at the
    // output when asked and does not remember its state from Connect.
    out.setDataPtr(&value);
    EXPECT_TRUE(in.dataAvailable());
}

// ---- Copies -----------------------------------------------------------------------------------

TEST_F(ConnectorCopy, CopiesKeepNameNodeAndFlagsButNoData)
{
    int value = 0;
    OskanTest::TestNode owner("Owner", 0, 0);
    TestInput in("source", &owner);
    TestOutput out("result", &owner);
    Connect(in, out);
    for (Connector* connector : {static_cast<Connector*>(&in), static_cast<Connector*>(&out)})
    {
        // Both flags and the pointer are moved off their starting values of false and null.
        // Otherwise a copy that kept the flags would look the same as one that began afresh.
        connector->setBoundData(&value);
        connector->keepCache(true);
    }

    const TestInput inCopy(in);
    const TestOutput outCopy(out);

    for (const Connector* copy : {static_cast<const Connector*>(&inCopy), static_cast<const Connector*>(&outCopy)})
    {
        EXPECT_EQ(copy->node(), &owner);
        EXPECT_TRUE(copy->bound());
        EXPECT_FALSE(copy->hasData());
        EXPECT_TRUE(copy->keepsCache());
    }
    EXPECT_EQ(inCopy.name(), "source");
    EXPECT_EQ(outCopy.name(), "result");
    // Three ends now exist for one link: in and inCopy both name out, while out names only in.
    // Code that walks from an output to its input therefore never reaches the copy.
    EXPECT_EQ(inCopy.connectedOutput(), &out) << "a copied input reads from the same output";
    EXPECT_EQ(out.connectedInput(), &in) << "the output still names the input copied from";
    EXPECT_EQ(outCopy.connectedInput(), nullptr) << "a copied output starts unconnected";
}

TEST_F(ConnectorCopy, DestroyingACopyLeavesTheOriginalLinkAlone)
{
    TestInput in("source", nullptr);
    TestOutput out("result", nullptr);
    Connect(in, out);
    {
        // The copy is destroyed at the closing brace while it still names out. Since out names in
        // and not the copy, the destructor must not clear out's side; doing so without that check
        // would fail the first expectation below.
        const TestInput copy(in);
    }
    EXPECT_EQ(out.connectedInput(), &in);
    EXPECT_EQ(in.connectedOutput(), &out);
}

// An output, an input linked to it by Connect and a copy of that input, each on the heap so that
// AddressSanitizer sees any read of one already destroyed. Destroying the output unlinks the
// input and destroying the input unlinks the output; the copy's one-sided link touches neither.
TEST_F(ConnectorCopy, EveryDestructionOrderOfAnOutputItsInputAndTheCopyIsSafe)
{
    // Left unscoped so that its values convert to int for the array and for the trace text.
    enum Which
    {
        eOutput,
        eInput,
        eCopy
    };
    // next_permutation returns false after the last ordering, so the loop sees all six only
    // because it starts from the ascending one, 0 1 2, and ends with 2 1 0.
    std::array<int, 3> order = {eOutput, eInput, eCopy};
    do
    {
        SCOPED_TRACE("destruction order " + std::to_string(order[0]) + std::to_string(order[1]) +
                     std::to_string(order[2]) + " (0 output, 1 input, 2 copy)");
        auto output = std::make_unique<TestOutput>("result", nullptr);
        auto input = std::make_unique<TestInput>("source", nullptr);
        Connect(*input, *output);
        // Copied after Connect, so that it carries the link; a copy made earlier would name no
        // output.
        auto copy = std::make_unique<TestInput>(*input);
        for (int doomed : order)
        {
            if (doomed == eOutput)
                output.reset();
            else if (doomed == eInput)
                input.reset();
            else
                copy.reset();
            // get() is null once the object is gone, so one comparison serves both cases. In order
            // 1 0 2 the first pass destroys the input, and the output is then expected to name
            // null.
            if (output)
            {
                EXPECT_EQ(output->connectedInput(), input.get());
            }
            if (input)
            {
                EXPECT_EQ(input->connectedOutput(), output.get());
            }
            // Compared only while the output lives. The output names the input and not the copy,
            // so its destructor does not reach the copy's pointer.
            if (copy && output)
            {
                EXPECT_EQ(copy->connectedOutput(), output.get());
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

// ---- Compatibility ----------------------------------------------------------------------------

TEST_F(ConnectorCompatibility, ExactTypeIdentityDecides)
{
    TestInput intIn("int", nullptr);
    TestOutput intOut("int", nullptr);
    OskanTest::BasicTestInput<double> doubleIn("double", nullptr);
    OskanTest::BasicTestInput<Base> baseIn("base", nullptr);
    OskanTest::BasicTestOutput<Derived> derivedOut("derived", nullptr);

    // Holds references, so the connectors themselves are asked and no copies are made.
    struct Case
    {
        const Connector& a;
        const Connector& b;
        bool compatible;
    };
    // The third row pairs an input with itself and expects true: the rule looks at types alone,
    // not at direction. The last two rows put Base and Derived in both orders, and neither is
    // accepted.
    const Case cases[] = {
        {intIn, intOut, true},    {intOut, intIn, true},       {intIn, intIn, true},
        {intIn, doubleIn, false}, {baseIn, derivedOut, false}, {derivedOut, baseIn, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConnectorsAreCompatible(c.a, c.b), c.compatible) << c.a.name() << " / " << c.b.name();

    EXPECT_TRUE(intIn.canConnect(&intOut));
    EXPECT_FALSE(intIn.canConnect(&derivedOut));
    // Null is refused here, although connect(nullptr) succeeds, because there it means disconnect.
    EXPECT_FALSE(intIn.canConnect(nullptr));
}

TEST_F(ConnectorCompatibility, TypesAreAskedSecondArgumentFirst)
{
    // Declared before the connectors, which are given its address and are destroyed before it.
    CallLog log;
    TestInput in("in", nullptr, &log);
    TestOutput out("out", nullptr, &log);

    // The result is of no interest here; the call is made for the order of the entries it leaves
    // in the log.
    ConnectorsAreCompatible(in, out);
    EXPECT_EQ(log.entries(), (Entries{"out.dataType", "in.dataType"}));
    log.clear();
    EXPECT_TRUE(in.canConnect(&out)) << "the rule for this input and the output";
    EXPECT_EQ(log.entries(), (Entries{"out.dataType", "in.dataType"}));

    // Linking checks ConnectorsAreCompatible(out, in): the input is asked first.

    const std::vector<std::pair<const char*, std::function<void()>>> linkers = {
        {"Connect(in, out)", [&] { Connect(in, out); }},
        {"Connect(out, in)", [&] { Connect(out, in); }},
        {"connect", [&] { EXPECT_TRUE(in.connect(&out)); }},
    };
    // The first linker joins the pair and the other two meet it already joined. The same two
    // entries are expected each time, so an existing link does not skip the type check.
    for (const auto& linker : linkers)
    {
        log.clear();
        linker.second();
        EXPECT_EQ(log.entries(), (Entries{"in.dataType", "out.dataType"})) << linker.first;
    }
}

// ---- Linking ----------------------------------------------------------------------------------

class Linking : public OskanTest::LibraryTest
{
protected:
    // Takes the base classes, so that it serves connectors of any data type, and puts both names
    // in the message to tell which end is wrong.
    static void expectLinked(const InputConnector& in, const OutputConnector& out)
    {
        EXPECT_EQ(in.connectedOutput(), &out) << in.name() << " -> " << out.name();
        EXPECT_EQ(out.connectedInput(), &in) << out.name() << " -> " << in.name();
    }

    TestInput a{"A", nullptr};
    TestInput b{"B", nullptr};
    TestOutput x{"X", nullptr};
    TestOutput y{"Y", nullptr};
};

TEST_F(Linking, EveryLinkingCallRelinksBothSidesAndFreesFormerPartners)
{
    using Linker = std::function<void(InputConnector&, OutputConnector&)>;
    const std::vector<std::pair<const char*, Linker>> linkers = {
        {"Connect(in, out)", [](InputConnector& in, OutputConnector& out) { Connect(in, out); }},
        {"Connect(out, in)", [](InputConnector& in, OutputConnector& out) { Connect(out, in); }},
        {"connect", [](InputConnector& in, OutputConnector& out) { EXPECT_TRUE(in.connect(&out)); }},
    };
    for (const auto& linker : linkers)
    {
        SCOPED_TRACE(linker.first);
        // Each linker must start from unlinked connectors. The previous pass ended with b on x and
        // a free, so the first call also meets an input that has nothing to drop.
        a.disconnect();
        b.disconnect();

        linker.second(a, y);
        linker.second(b, x);
        // Both ends are taken at this point, so a single call has to free two former partners, y
        // and b.
        linker.second(a, x); // a leaves y, x leaves b
        expectLinked(a, x);
        EXPECT_EQ(y.connectedInput(), nullptr);
        EXPECT_EQ(b.connectedOutput(), nullptr);

        // Here the old partner is also the new one. A linker that set the new link first and
        // cleared the old partner afterwards would wipe out what it had just made.
        linker.second(a, x); // the same pair again
        expectLinked(a, x);

        linker.second(b, x); // x moves on to b
        expectLinked(b, x);
        EXPECT_EQ(a.connectedOutput(), nullptr);
    }
}

TEST_F(Linking, IncompatibleTypesChangeNoLink)
{
    OskanTest::BasicTestInput<double> d("D", nullptr);
    OskanTest::BasicTestOutput<double> dOut("DOut", nullptr);
    // Both connectors of the refused pair already have partners, so a call that dropped the old
    // links before checking the types would be noticed at the end.
    Connect(d, dOut);
    Connect(a, x);

    try
    {
        Connect(d, x);
        FAIL() << "Connect accepted connectors of different types";
    }
    catch (const Oskan::InternalException& error)
    {
        // The text is the failed condition itself, with the output as first argument, which
        // matches the order in which linking asks for the types.
        EXPECT_STREQ(error.text(), "ConnectorsAreCompatible(out, in)");
        EXPECT_NE(std::string(error.file()).find("Connect"), std::string::npos);
        EXPECT_GT(error.line(), 0);
    }
    EXPECT_THROW(Connect(x, d), Oskan::InternalException);
    // The same refusal arrives as a return value: connect() reports false where Connect throws.
    EXPECT_FALSE(d.connect(&x));
    EXPECT_FALSE(d.canConnect(&x));

    expectLinked(d, dOut);
    expectLinked(a, x);
}

TEST_F(Linking, AFailingDataTypeMakesConnectFalseAndChangesNothing)
{
    Connect(a, x);
    y.probe.failingHook = "dataType";

    // connect() turns the exception from the type query into false, while Connect lets it through
    // to the caller. In both cases the query comes before any link is touched, so a keeps x.
    EXPECT_FALSE(a.connect(&y));
    EXPECT_THROW(Connect(a, y), OskanTest::HookFailure);
    expectLinked(a, x);
    EXPECT_EQ(y.connectedInput(), nullptr);
}

TEST_F(Linking, DisconnectingClearsBothSidesAndIsSafeWhenUnconnected)
{
    Connect(a, x);
    EXPECT_TRUE(a.connect(nullptr));
    EXPECT_EQ(a.connectedOutput(), nullptr);
    EXPECT_EQ(x.connectedInput(), nullptr);

    Connect(a, x);
    x.disconnect();
    EXPECT_EQ(a.connectedOutput(), nullptr);
    EXPECT_EQ(x.connectedInput(), nullptr);

    // A bystander link. The calls that follow act on connectors with no partner and must not
    // disturb it.
    Connect(b, y);
    a.disconnect();
    x.disconnect();
    EXPECT_TRUE(a.connect(nullptr));
    expectLinked(b, y);
}

TEST_F(Linking, AnOutputMayFeedAnInputOfItsOwnNode)
{
    // Linking compares types and does not look at the owning node, so a loop of a single node is
    // accepted at this level.
    OskanTest::TestNode loop("Loop", 1, 1);
    Connect(loop.in(0), loop.out(0));
    expectLinked(loop.in(0), loop.out(0));
}

TEST_F(Linking, ConnectWithSetsOneSideOnly)
{
    // One half link is set from an input and the other from an output, to show that neither kind
    // of end informs its peer.
    a.connectWith(&x);
    y.connectWith(&b);
    EXPECT_EQ(a.connectedOutput(), &x);
    EXPECT_EQ(x.connectedInput(), nullptr);
    EXPECT_EQ(y.connectedInput(), &b);
    EXPECT_EQ(b.connectedOutput(), nullptr);
    // One-sided links are the owner's to clear before the peer goes.
    a.connectWith(nullptr);
    y.connectWith(nullptr);
}

// A link set by connectWith is one-sided: destroying either end, in either order, never reads
// or changes the other, also when the other names it back through a connectWith of its own.
TEST_F(Linking, DestroyingEitherEndOfAConnectWithLinkLeavesThePeerAlone)
{
    for (const bool inputFirst : {true, false})
    {
        for (const bool bothSides : {false, true})
        {
            SCOPED_TRACE(std::string(inputFirst ? "input" : "output") + " destroyed first, " +
                         (bothSides ? "both ends set" : "input end set"));
            auto input = std::make_unique<TestInput>("source", nullptr);
            auto output = std::make_unique<TestOutput>("result", nullptr);
            input->connectWith(output.get());
            if (bothSides)
                output->connectWith(input.get());
            // Saved before the reset, because get() would return null afterwards. With only the
            // input end set, outputsPeer is null and must stay so; with both set, it is the
            // address of the destroyed input, which is compared but not dereferenced.
            const InputConnector* outputsPeer = output->connectedInput();
            const OutputConnector* inputsPeer = input->connectedOutput();
            if (inputFirst)
            {
                input.reset();
                EXPECT_EQ(output->connectedInput(), outputsPeer);
                // Drops the address of the destroyed input before the output's own destructor runs
                // at the end of the pass.
                output->connectWith(nullptr);
            }
            else
            {
                output.reset();
                EXPECT_EQ(input->connectedOutput(), inputsPeer);
                input->connectWith(nullptr);
            }
        }
    }
}

// Re-pointing one end of a Connect link with connectWith makes the link one-sided: the other end
// keeps naming it, and neither destructor touches the other any more.
TEST_F(Linking, ConnectWithOnOneEndOfALinkLeavesTheOtherEndOneSided)
{
    auto input = std::make_unique<TestInput>("source", nullptr);
    auto output = std::make_unique<TestOutput>("result", nullptr);
    Connect(*input, *output);
    // Gives x a partner, so that connectWith below aims at an output already taken. Neither that
    // call nor the input's destruction may displace b.
    Connect(b, x);
    input->connectWith(&x);
    EXPECT_EQ(output->connectedInput(), input.get());
    input.reset();
    // Compared with null and not with input.get(), which is itself null by now.
    EXPECT_NE(output->connectedInput(), nullptr) << "a one-sided link is not cleared by its peer";
    expectLinked(b, x);
    output->connectWith(nullptr);

    // A copy that disconnects clears the output's link to the original, as disconnect does; the
    // original's link is one-sided from then on, and the output may go first.
    auto original = std::make_unique<TestInput>("source", nullptr);
    // The assignment destroys the previous output, whose leftover address was cleared on the line
    // before the copy case.
    output = std::make_unique<TestOutput>("result", nullptr);
    Connect(*original, *output);
    TestInput copy(*original);
    copy.disconnect();
    EXPECT_EQ(output->connectedInput(), nullptr);
    EXPECT_EQ(original->connectedOutput(), output.get());
    // The output names nobody by now, so its destructor has no peer to clear. The input keeps a
    // stale address and is destroyed next without following it.
    output.reset();
    original.reset();
}

// The same from the output's end: re-pointing the output of a Connect link with connectWith
// leaves the input naming it one-sided, and the output's destructor no longer touches the link
// of the input it names now.
TEST_F(Linking, ConnectWithOnTheOutputEndOfALinkLeavesTheInputOneSided)
{
    auto input = std::make_unique<TestInput>("source", nullptr);
    auto output = std::make_unique<TestOutput>("result", nullptr);
    Connect(*input, *output);
    Connect(b, x);
    output->connectWith(&b);
    EXPECT_EQ(input->connectedOutput(), output.get());
    output.reset();
    EXPECT_NE(input->connectedOutput(), nullptr) << "a one-sided link is not cleared by its peer";
    expectLinked(b, x);
    input->connectWith(nullptr);
}

TEST_F(Linking, DestroyingAConnectorUnlinksItsPeer)
{
    // The survivors are fixture members, destroyed only after the test body. A link left in place
    // would still name a destroyed connector at that point.
    auto doomedOutput = std::make_unique<TestOutput>("doomed", nullptr);
    Connect(a, *doomedOutput);
    doomedOutput.reset();
    EXPECT_EQ(a.connectedOutput(), nullptr);

    auto doomedInput = std::make_unique<TestInput>("doomed", nullptr);
    Connect(*doomedInput, x);
    doomedInput.reset();
    EXPECT_EQ(x.connectedInput(), nullptr);
}

} // namespace
