// The reason for a refused value is reachable from ParameterBase through Kit::RefusingParameter,
// whatever the kit parameter's class and value type: a host's generic editor needs no cast to
// each `T`.
#include "support/LibraryTest.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace Oskan::DataFlow;

using RefusingParameterTest = OskanTest::LibraryTest;

enum class Mode
{
    fast,
    exact
};

// Reads `text` into `parameter` through ParameterBase alone and returns the reason the base
// gives, or "accepted".
std::string reasonAfterReading(ParameterBase& parameter, const std::string& text)
{
    std::istringstream stream(text);
    if (parameter.read(stream))
        return "accepted";
    const auto* refusing = dynamic_cast<const Kit::RefusingParameter*>(&parameter);
    return refusing != nullptr ? Kit::toStdString(refusing->refusal()) : "no reason reachable";
}

TEST_F(RefusingParameterTest, EveryKitParameterGivesItsReasonThroughTheBase)
{
    Kit::ValueParameter<double> sigma("sigma", "a radius", 2.0, Kit::greaterThan(0.0));
    Kit::ValueParameter<int> count("count", "a count", 3, Kit::atLeast(1));
    Kit::ValueParameter<std::string> label(
        "label", "a label", "rose", [](const std::string& text) { return text.empty() ? "must not be empty" : ""; });
    Kit::ChoiceParameter<Mode> mode("mode", "a mode", Mode::fast, {{Mode::fast, "fast"}, {Mode::exact, "exact"}});
    const struct
    {
        ParameterBase& parameter;
        const char* refused;
        const char* reason;
        const char* accepted;
    } cases[] = {
        {sigma, "0", "sigma must be greater than 0", "0.5"},
        {sigma, "abc", "sigma cannot be read from \"abc\"", "1"},
        {count, "0", "count must be at least 1", "4"},
        {label, "", "label must not be empty", "tulip"},
        {mode, "slow", "mode must be one of fast, exact", "exact"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(reasonAfterReading(c.parameter, c.refused), c.reason);
        EXPECT_EQ(reasonAfterReading(c.parameter, c.accepted), "accepted");
        EXPECT_TRUE(dynamic_cast<const Kit::RefusingParameter&>(c.parameter).refusal().empty())
            << "an accepted value clears the reason";
    }
}

} // namespace
