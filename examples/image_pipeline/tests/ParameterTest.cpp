// The example's parameter classes: text forms, change tracking, copies, and a parameter turned
// into an input of its node.
#include "nodes/GaussianBlurNode.h"
#include "parameters/NumberParameter.h"
#include "parameters/TextParameter.h"

#include "support/LibraryTest.h"

#include <oskan/core/ParameterException.h>
#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/connectors/OutputConnector.h>

#include <memory>
#include <sstream>

namespace ImagePipelineTest {
namespace {

using namespace ImagePipeline;
using Oskan::DataFlow::String;

using ParameterClasses = OskanTest::LibraryTest;

// Exercises the number and text parameters through their common base, and then one that a blur
// node has turned into an input connector. readText and writtenText wrap the stream interface, so
// the tests can compare plain strings. A refused value has to leave the old one in place, whether
// it arrives as text, by a setter or over a link, and several tests check this by reading the
// value again afterwards.
bool readText(Oskan::DataFlow::ParameterBase& parameter, const std::string& text)
{
    std::istringstream stream(text);
    return parameter.read(stream);
}

std::string writtenText(const Oskan::DataFlow::ParameterBase& parameter)
{
    std::ostringstream stream;
    parameter.write(stream);
    return stream.str();
}

TEST_F(ParameterClasses, ReadAcceptsWholeNumbersInRangeAndNothingElse)
{
    struct Case
    {
        const char* text;
        bool accepted;
        double value; // after reading, starting from 2
    };
    const Case realCases[] = {
        {"3.5", true, 3.5}, {" 4 \n", true, 4},  {"1e1", true, 10}, {"0", true, 0},     {"50", true, 50},
        {"abc", false, 2},  {"3.5x", false, 2}, {"", false, 2},    {"-0.5", false, 2}, {"50.5", false, 2},
        {"nan", false, 2},  {"3 4", false, 2},
    };
    for (const Case& c : realCases)
    {
        SCOPED_TRACE(c.text);
        // A new parameter for each case, so that a refused text must leave exactly the starting
        // value of 2. The last two arguments are the range, both ends included, as the cases "0"
        // and "50" show.
        RealParameter sigma("sigma", "", 2.0, 0.0, 50.0);
        EXPECT_EQ(readText(sigma, c.text), c.accepted);
        EXPECT_EQ(sigma.value(), c.value);
    }
    // A reader that stopped at the point of "2.5" would store 2, which is also the starting value,
    // so only the returned flag tells that the text was refused.
    const Case integerCases[] = {{"200", true, 200}, {"2.5", false, 2}, {"256", false, 2}, {"-1", false, 2}};
    for (const Case& c : integerCases)
    {
        SCOPED_TRACE(c.text);
        IntegerParameter level("level", "", 2, 0, 255);
        EXPECT_EQ(readText(level, c.text), c.accepted);
        EXPECT_EQ(level.value(), int(c.value));
    }
}

TEST_F(ParameterClasses, WriteGivesTextThatReadTakesBack)
{
    RealParameter sigma("sigma", "", 3.25, 0.0, 50.0);
    // Starts from another value, so the equality below can only come from the text that was read.
    RealParameter copy("sigma", "", 0.0, 0.0, 50.0);
    EXPECT_TRUE(readText(copy, writtenText(sigma)));
    EXPECT_TRUE(copy.equals(sigma));

    TextParameter path("path", "", "");
    // Blanks and line ends belong to a text value, while a number ignores them around it, as " 4
    // \n" above.
    EXPECT_TRUE(readText(path, " my pictures/a b.png\n"));
    EXPECT_EQ(path.value(), String(" my pictures/a b.png\n"));
    EXPECT_EQ(writtenText(path), " my pictures/a b.png\n");
}

TEST_F(ParameterClasses, OnlyAnAcceptedChangeRaisesBothDirtyFlags)
{
    IntegerParameter level("level", "", 64, 0, 255);
    // The two flags are cleared separately, so that whatever state a new parameter starts in does
    // not count as a change.
    level.setClean();
    level.setCleanLumivex();
    // Setting the same value succeeds without marking a change; the result says whether a value is
    // allowed, not whether it differs.
    EXPECT_TRUE(level.set(64)); // same value
    EXPECT_FALSE(level.set(300)); // refused
    EXPECT_FALSE(level.isDirty() || level.isDirtyLumivex());
    EXPECT_TRUE(level.set(65));
    EXPECT_TRUE(level.isDirty() && level.isDirtyLumivex());
}

TEST_F(ParameterClasses, DuplicatesAreIndependentAndClassesDoNotMix)
{
    RealParameter weight("weight", "share", 0.5, 0.0, 1.0);
    const boost::shared_ptr<Oskan::DataFlow::ParameterBase> copy = weight.duplicate();
    ASSERT_NE(copy.get(), &weight);
    EXPECT_TRUE(copy->equals(weight));
    EXPECT_EQ(copy->name(), String("weight"));
    EXPECT_EQ(copy->description(), String("share"));
    EXPECT_TRUE(readText(*copy, "0.75"));
    EXPECT_EQ(weight.value(), 0.5);
    EXPECT_TRUE(weight.assign(*copy));
    EXPECT_EQ(weight.value(), 0.75);

    // Same name as the real parameter, and the text below even spells its current value, 0.75. The
    // class alone has to keep them apart.
    IntegerParameter level("weight", "", 0, 0, 1);
    TextParameter text("weight", "", "0.75");
    EXPECT_FALSE(level.assign(weight));
    EXPECT_FALSE(text.equals(weight));
    EXPECT_FALSE(weight.equals(level));
}

// An output offering a double, as a node that computes a blur strength would.
class NumberOutput : public Oskan::DataFlow::OutputConnector
{
public:
    NumberOutput() : OutputConnector("number", nullptr) {}
    const std::type_info& dataType() const override { return typeid(double); }
    // Nothing to release: the output holds only a pointer to a number owned by the test.
    void flush() override {}
};

TEST_F(ParameterClasses, AParameterTurnedIntoAnInputTakesTheLinkedValueBeforeTheNodeWorks)
{
    GaussianBlurNode blur;
    // The caller owns the new connector, while the node finds it by the parameter's name. It is
    // declared after the node and so destroyed before it.
    const std::unique_ptr<Oskan::DataFlow::InputConnector> input(blur.convertToConnector(&blur.sigma()));
    ASSERT_EQ(blur.input(String("sigma")), input.get());
    EXPECT_EQ(input->dataType(), typeid(double));

    NumberOutput output;
    Oskan::DataFlow::Connect(output, *input);
    input->preProcess(); // no data yet: unchanged
    EXPECT_EQ(blur.sigma().value(), 2.0);
    double value = 4.5;
    output.setDataPtr(&value);
    input->preProcess();
    EXPECT_EQ(blur.sigma().value(), 4.5);
    // The output points at the variable, so the next preProcess sees 99 without another
    // setDataPtr. That is above the maximum of 50, and the last good value has to stay.
    value = 99;
    EXPECT_THROW(input->preProcess(), Oskan::ParameterException);
    EXPECT_EQ(blur.sigma().value(), 4.5);
    // Undone while both ends still exist, as the output is destroyed before the input.
    input->disconnect();
}

} // namespace
} // namespace ImagePipelineTest
