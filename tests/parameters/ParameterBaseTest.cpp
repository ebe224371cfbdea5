/*
 * Checks the behaviour of ParameterBase through TestParameter: dirty state, text access, cloning
 * and stream output. The clone tests attach a probe and let the copy's scope end before reading
 * how many objects were destroyed, while the original stays alive throughout.
 */
#include "support/LibraryTest.h"
#include "support/TestParameter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace Oskan::DataFlow;
using OskanTest::ParameterFailure;
using OskanTest::ParameterProbe;
using OskanTest::TestParameter;

using ParameterBaseTest = OskanTest::LibraryTest;

TEST_F(ParameterBaseTest, TheTwoDirtyFlagsAreIndependent)
{
    struct Case
    {
        bool cleanFirst;
        bool cleanSecond;
    };
    // Covers the four combinations. With {true, false}, for example, only the first flag is
    // cleared, so isDirty is false and isDirtyLumivex is still true. The {false, false} case shows
    // that both flags start set.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}})
    {
        // A new parameter for each case keeps flags cleared in one round from reaching the next.
        TestParameter parameter("gain");
        if (c.cleanFirst)
            parameter.setClean();
        if (c.cleanSecond)
            parameter.setCleanLumivex();
        EXPECT_EQ(parameter.isDirty(), !c.cleanFirst) << c.cleanFirst << c.cleanSecond;
        EXPECT_EQ(parameter.isDirtyLumivex(), !c.cleanSecond) << c.cleanFirst << c.cleanSecond;
    }
}

TEST_F(ParameterBaseTest, NameAndDescriptionAreHandedOutAsCopies)
{
    TestParameter parameter("gain", 3, nullptr, "amplification");
    String name = parameter.name();
    String description = parameter.description();
    name += "!";
    description.clear();
    EXPECT_EQ(parameter.name(), "gain");
    EXPECT_EQ(parameter.description(), "amplification");
}

TEST_F(ParameterBaseTest, CloneIsAnIndependentRenamedDuplicate)
{
    ParameterProbe probe;
    TestParameter original("gain", 3, &probe, "amplification");
    original.setClean();
    {
        const boost::shared_ptr<ParameterBase> copy = original.clone("boost");
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), &original);
        EXPECT_EQ(copy->name(), "boost");
        EXPECT_EQ(copy->description(), "amplification");
        // New parameters start dirty, so a clean copy means the original's cleared flag was
        // carried over and renaming did not set it again.
        EXPECT_FALSE(copy->isDirty()) << "apart from its name the copy is as duplicate made it";
        // The names differ by now, so equality does not depend on them.
        EXPECT_TRUE(copy->equals(original));
        EXPECT_EQ(probe.duplicateCalls, 1);

        // The cast holds because duplicating a TestParameter yields another TestParameter.
        static_cast<TestParameter&>(*copy).setValue(4);
        EXPECT_EQ(original.value(), 3);
        EXPECT_EQ(original.name(), "gain");
    }
    EXPECT_EQ(probe.destroyed, 1) << "the clone is released by its own deleter";
}

TEST_F(ParameterBaseTest, AFailingDuplicateMakesCloneFailWithoutACopy)
{
    ParameterProbe probe;
    // Calls are numbered from 1, so the very first duplicate throws.
    probe.failOnDuplicateCall = 1;
    TestParameter original("gain", 3, &probe);
    // Taken after the original is built, so its own allocations belong to the baseline.
    const std::size_t liveBefore = Oskan::Core::liveAllocations();
    EXPECT_THROW(original.clone("boost"), ParameterFailure);
    EXPECT_EQ(Oskan::Core::liveAllocations(), liveBefore);
    EXPECT_EQ(probe.destroyed, 0);
}

TEST_F(ParameterBaseTest, StreamOutputIsTheParametersOwnText)
{
    TestParameter parameter("gain", -7);
    std::ostringstream text;
    // The cast selects the stream operator for the base class, which must still reach the derived
    // parameter's text. The bar shows that nothing follows the value.
    text << static_cast<const ParameterBase&>(parameter) << "|";
    EXPECT_EQ(text.str(), "gain=-7|");
}

} // namespace
