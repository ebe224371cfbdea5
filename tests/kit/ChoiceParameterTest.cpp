/*
 * Checks a parameter whose value must come from a fixed list of named values. The same list is put
 * to the test by every way in: the constructor, set(), reading text and a connected input. A
 * refusal has to leave the value as it was and give a reason that names the permitted choices.
 */
#include "kit/KitTestNodes.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/connectors/Connect.h>

#include <oskan/core/ParameterException.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace OskanKitTest;

using ChoiceParameterTest = OskanTest::LibraryTest;

enum class Mode
{
    fast,
    exact,
    best // not offered
};

// Mode::best is left out of the list on purpose: it is a valid enumerator that the parameter must
// still refuse.
Kit::ChoiceParameter<Mode> makeMode()
{
    return Kit::ChoiceParameter<Mode>("mode", "how to blur", Mode::fast,
                                      {{Mode::fast, "fast"}, {Mode::exact, "exact"}});
}

std::string written(const Oskan::DataFlow::ParameterBase& parameter)
{
    std::ostringstream text;
    parameter.write(text);
    return text.str();
}

bool readText(Oskan::DataFlow::ParameterBase& parameter, const std::string& text)
{
    std::istringstream stream(text);
    return parameter.read(stream);
}

// Made of the parameter's name and the listed names in their order, so it changes with makeMode().
const char* const kReason = "mode must be one of fast, exact";

TEST_F(ChoiceParameterTest, TheTextFormIsTheValuesName)
{
    Kit::ChoiceParameter<Mode> mode = makeMode();
    EXPECT_EQ(written(mode), "fast");
    // Without this the later isDirty() check would prove nothing, as the flag could have been set
    // before the read.
    mode.setClean();
    EXPECT_TRUE(readText(mode, " exact\n"));
    EXPECT_EQ(mode.value(), Mode::exact);
    EXPECT_TRUE(mode.isDirty());
    EXPECT_EQ(written(mode), "exact");
}

TEST_F(ChoiceParameterTest, ANameOrValueOutsideTheListIsRefusedWithTheNames)
{
    Kit::ChoiceParameter<Mode> mode = makeMode();
    mode.setClean();
    // In turn: an enumerator that is not listed, a wrong capital, no text at all, and a listed
    // name followed by more text, which must not be accepted for its first word.
    for (const char* text : {"best", "Fast", "", "fast exact"})
    {
        EXPECT_FALSE(readText(mode, text)) << text;
        EXPECT_EQ(mode.refusal(), kReason) << text;
    }
    EXPECT_FALSE(mode.set(Mode::best));
    EXPECT_EQ(mode.refusal(), kReason);
    // Checked after all five refusals, so none of them may have changed the value or raised the
    // flag.
    EXPECT_EQ(mode.value(), Mode::fast);
    EXPECT_FALSE(mode.isDirty());
}

TEST_F(ChoiceParameterTest, TheFirstValueMustBeOneOfTheList)
{
    try
    {
        // The constructor has no earlier value to fall back on, so it throws where set() returns
        // false.
        Kit::ChoiceParameter<Mode> mode("mode", "", Mode::best, {{Mode::fast, "fast"}, {Mode::exact, "exact"}});
        ADD_FAILURE() << "no exception";
    }
    catch (const Oskan::ParameterException& refused)
    {
        EXPECT_EQ(std::string(refused.text()), kReason);
    }
}

TEST_F(ChoiceParameterTest, ADuplicateKeepsTheListOfItsOwn)
{
    boost::shared_ptr<Oskan::DataFlow::ParameterBase> copy;
    {
        Kit::ChoiceParameter<Mode> mode = makeMode();
        // Differs from the first value "fast", so the copy is seen to carry the current value and
        // not the initial one.
        ASSERT_TRUE(mode.set(Mode::exact));
        copy = mode.duplicate();
    }
    // The original is gone by now; a copy that only referred to its list would be reading
    // destroyed data here.
    auto& same = dynamic_cast<Kit::ChoiceParameter<Mode>&>(*copy);
    EXPECT_EQ(written(same), "exact");
    EXPECT_TRUE(readText(same, "fast"));
    EXPECT_FALSE(readText(same, "best"));
    EXPECT_EQ(same.refusal(), kReason);
}

TEST_F(ChoiceParameterTest, ItsInputRefusesAValueOutsideTheList)
{
    Kit::ChoiceParameter<Mode> mode = makeMode();
    Kit::TypedOutputConnector<Mode> source("source", nullptr);
    Oskan::DataFlow::InputConnector* input = mode.createInputConnector(nullptr);
    Oskan::DataFlow::Connect(*input, source);
    source.publish(Mode::exact);
    // Publishing alone does not touch the parameter; preProcess() is the step that fetches the
    // value and sets it.
    input->preProcess();
    EXPECT_EQ(mode.value(), Mode::exact);
    source.publish(Mode::best);
    EXPECT_THROW(input->preProcess(), Oskan::ParameterException);
    EXPECT_EQ(mode.value(), Mode::exact);
    // Unlinks while both ends exist; the source is destroyed before the parameter and its input.
    source.disconnect();
}

} // namespace
