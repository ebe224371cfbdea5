/*
 * Checks outputs and inputs that carry a value of one C++ type. An output either keeps its own
 * copy of a published value or offers data bound by the caller, and an input reads whatever its
 * output offers without copying it. Flushing drops the published value unless the cache is kept,
 * and the last test shows how a controller uses this to decide which nodes run again. Shared
 * pointers serve as values where copies and releases have to be counted.
 */
#include "kit/KitTestNodes.h"
#include "support/LibraryTest.h"
#include "support/TestConnectors.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/controllers/Controller.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace OskanKitTest;
using OskanTest::internalErrorText;
using Token = std::shared_ptr<int>;

using TypedConnectorTest = OskanTest::LibraryTest;

TEST_F(TypedConnectorTest, ConnectorsCarryTheirValueTypeAndLinkOnlyToTheSameType)
{
    Kit::TypedOutputConnector<int> out("out", nullptr);
    Kit::TypedInputConnector<int> in("in", nullptr);
    Kit::TypedInputConnector<double> real("real", nullptr);
    EXPECT_EQ(out.dataType(), typeid(int));
    EXPECT_EQ(real.dataType(), typeid(double));

    Oskan::DataFlow::Connect(in, out);
    // The expected text is the condition that failed. The refused attempt must leave the existing
    // link between `in` and `out` as it was.
    EXPECT_EQ(internalErrorText([&] { Oskan::DataFlow::Connect(real, out); }), "ConnectorsAreCompatible(out, in)");
    EXPECT_EQ(in.connectedOutput(), &out);
    EXPECT_EQ(real.connectedOutput(), nullptr);
    in.disconnect();
}

TEST_F(TypedConnectorTest, InputReadsTheValueItsProducerOffers)
{
    Kit::TypedOutputConnector<int> out("out", nullptr);
    Kit::TypedInputConnector<int> in("in", nullptr);
    EXPECT_EQ(in.valueOrNull(), nullptr) << "unconnected";
    // valueOrNull() is the way to ask without knowing; value() requires data. The input fails on
    // the same condition whether it is unconnected or its producer is empty.
    EXPECT_EQ(internalErrorText([&] { in.value(); }), "dataAvailable()");

    Oskan::DataFlow::Connect(in, out);
    EXPECT_EQ(in.valueOrNull(), nullptr) << "the producer offers nothing yet";
    EXPECT_EQ(internalErrorText([&] { in.value(); }), "dataAvailable()");
    EXPECT_EQ(internalErrorText([&] { out.value(); }), "hasData()");

    out.publish(7);
    EXPECT_EQ(in.value(), 7);
    EXPECT_EQ(&in.value(), &out.value()) << "the input reads the output's value, no copy";
    // publish() returns a reference to the stored value, so 8 + 1 = 9 is what the input reads
    // next.
    out.publish(8) += 1; // the node may still change what it published
    EXPECT_EQ(in.value(), 9);
    in.disconnect();
}

TEST_F(TypedConnectorTest, FlushReleasesThePublishedValueUnlessTheCacheIsKept)
{
    // The use count tells how many copies exist: 1 is the test's own, 2 means the output holds one
    // too.
    const Token first = std::make_shared<int>(1);
    const Token second = std::make_shared<int>(2);
    {
        Kit::TypedOutputConnector<Token> out("out", nullptr);
        out.publish(first);
        EXPECT_EQ(first.use_count(), 2) << "the output keeps its own copy";
        out.publish(second);
        EXPECT_EQ(first.use_count(), 1) << "publishing again releases the value published before";
        EXPECT_EQ(second.use_count(), 2);

        // Set before the flush, which looks at the setting at that moment; it does not protect a
        // value from later flushes once it is switched off.
        out.keepCache(true);
        out.flush();
        EXPECT_TRUE(out.hasData());
        EXPECT_TRUE(out.holdsPublishedValue());
        EXPECT_EQ(second.use_count(), 2) << "a kept cache survives the flush";

        out.keepCache(false);
        out.flush();
        EXPECT_FALSE(out.hasData());
        EXPECT_FALSE(out.holdsPublishedValue());
        EXPECT_EQ(second.use_count(), 1);

        // Gives the output something to hold when the scope ends, so its destructor has a copy to
        // release.
        out.publish(first);
    }
    EXPECT_EQ(first.use_count(), 1) << "the output's destruction releases what it kept";
}

TEST_F(TypedConnectorTest, BoundDataStaysTheCallersAndIsOfferedAgainAfterAFlush)
{
    const Token bound = std::make_shared<int>(1);
    const Token published = std::make_shared<int>(2);
    Kit::TypedOutputConnector<Token> out("out", nullptr);

    out.bind(bound);
    EXPECT_TRUE(out.bound());
    // The address is compared, as an equal value could also be a copy.
    EXPECT_EQ(out.valueOrNull(), &bound);
    out.flush();
    EXPECT_EQ(out.valueOrNull(), &bound) << "a flush does not drop bound data";
    EXPECT_EQ(bound.use_count(), 1) << "bound data is never copied";

    // A published value takes precedence over the bound data but does not unbind it.
    out.publish(published);
    EXPECT_EQ(*out.value(), 2);
    out.flush();
    EXPECT_EQ(out.valueOrNull(), &bound) << "the flush offers the bound data again";
    EXPECT_EQ(published.use_count(), 1);

    out.publish(published);
    const Token other = std::make_shared<int>(3);
    // Binding replaces both at once: the published value is released and the earlier bound data is
    // no longer offered.
    out.setBoundData(&other);
    EXPECT_EQ(out.valueOrNull(), &other);
    EXPECT_EQ(published.use_count(), 1) << "binding releases the published value";
    EXPECT_EQ(bound.use_count(), 1);
}

// The typed output's flush and the readiness rule together: a flushed graph is recomputed, a
// kept cache spares its producer.
TEST_F(TypedConnectorTest, AFlushedGraphIsRecomputedExceptBehindAKeptCache)
{
    CountingSource source;
    Doubler doubler;
    Oskan::DataFlow::Connect(doubler.input, source.output);
    Oskan::DataFlow::Controller controller;
    controller.addNode(&source);
    controller.addNode(&doubler);
    controller.setSinkNode(&doubler);

    // The source publishes 1 and the doubler makes 2 of it.
    controller.process();
    EXPECT_EQ(doubler.output.value(), 2);
    controller.process();
    EXPECT_EQ(source.runs, 1) << "outputs that hold data are not recomputed";
    EXPECT_EQ(doubler.runs, 1);

    // Both outputs are emptied, so both nodes run a second time: the source publishes 2 and the
    // result is 4.
    ASSERT_TRUE(controller.flushGraph());
    controller.process();
    EXPECT_EQ(source.runs, 2);
    EXPECT_EQ(doubler.output.value(), 4);

    source.output.keepCache(true);
    ASSERT_TRUE(controller.flushGraph());
    controller.process();
    EXPECT_EQ(source.runs, 2) << "the source kept its value";
    EXPECT_EQ(doubler.runs, 3);
    // Still 2 * 2, from the kept value; had the source run again, it would have published 3 and
    // the result would be 6.
    EXPECT_EQ(doubler.output.value(), 4);
    // Undoes the link while both nodes exist; the doubler is destroyed before the source.
    doubler.disconnect();
}

} // namespace
