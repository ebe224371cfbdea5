/*
 * Pins down how a typed parameter takes values: through set, read, assign, a connected input or
 * its constructor. Each way ends in the same rule: a refused value leaves the old one in place, or
 * throws where no caller could see a return value, and an accepted one clears the reason and
 * raises the two dirty flags only if it differs. The helpers at the top turn a parameter into text
 * and back, and several tests run tables of function pointers so that one loop covers several
 * types or operations. Later tests cover duplicates, the ready-made checks and string conversion.
 */
#include "kit/KitTestNodes.h"
#include "support/LibraryTest.h"
#include "support/TestConnectors.h"
#include "support/TestParameter.h"

#include <oskan/data_flow/connectors/Connect.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/ParameterException.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace {

using namespace OskanKitTest;
using OskanTest::internalErrorText;

using ValueParameterTest = OskanTest::LibraryTest;

// An enumeration without stream operators: written as its number.
enum class Level : unsigned char
{
    // low is 0 and high is 1; these numbers are the text form and also appear in the reason "must
    // be one of 0, 1".
    low,
    high
};

// An enumeration without a fixed underlying type, whose values are only those its enumerators span.
enum Shade
{
    // Two enumerators, 0 and 1, need one bit, so casting a number such as 7 to Shade would be
    // undefined. A read has to compare numbers before it makes a value.
    dark,
    bright
};

} // namespace

// A specialization has to stand in a namespace that encloses the template, so the unnamed
// namespace is closed around these two. They must also come before the first use of a parameter of
// either type.
template <>
struct Oskan::DataFlow::Kit::Enumerators<Level>
{
    static constexpr Level values[] = {Level::low, Level::high};
};

template <>
struct Oskan::DataFlow::Kit::Enumerators<Shade>
{
    static constexpr Shade values[] = {dark, bright};
};

namespace {

// Gives the exact text that write() produces, so tests can compare it character by character.
template <class T>
std::string written(const Kit::ValueParameter<T>& parameter)
{
    std::ostringstream text;
    parameter.write(text);
    return text.str();
}

// Passes on the verdict of read(): false means refused, with the reason left in the parameter.
template <class T>
bool readText(Kit::ValueParameter<T>& parameter, const std::string& text)
{
    std::istringstream stream(text);
    return parameter.read(stream);
}

// Works only for parameters of double: for another class the cast to a reference throws
// std::bad_cast. The text is copied into the returned string, so it doesn't depend on the
// parameter afterwards.
std::string refusalOf(const Oskan::DataFlow::ParameterBase& parameter)
{
    const auto& value = dynamic_cast<const Kit::ValueParameter<double>&>(parameter);
    return value.refusal().c_str();
}

// Writes `value`, reads the text into a parameter holding `other`, and checks both the text
// and that the value came back exactly.
template <class T>
void expectRoundTrip(const T& value, const T& other, const std::string& text)
{
    const Kit::ValueParameter<T> source("p", "", value);
    // Starts from a different value, so a read that did nothing would fail the comparison below.
    Kit::ValueParameter<T> target("p", "", other);
    EXPECT_EQ(written(source), text);
    EXPECT_TRUE(readText(target, written(source))) << text;
    EXPECT_TRUE(target.value() == value) << text;
    EXPECT_TRUE(target.equals(source)) << text;
}

TEST_F(ValueParameterTest, TextFormReadsBackExactly)
{
    expectRoundTrip<int>(-5, 3, "-5");
    // 4000000000 is above the largest 32-bit int, 2147483647, so a detour through int would lose
    // it.
    expectRoundTrip<unsigned>(4000000000u, 0u, "4000000000");
    expectRoundTrip<double>(0.1, 2.0, "0.1");
    expectRoundTrip<double>(1e-300, 2.0, "1e-300");
    // Sixteen digits are enough to get this double back exactly, and no padding is written.
    // Likewise 0.1f is written as 0.1, not as the longer digits it has when widened to double.
    expectRoundTrip<double>(2.0 / 3.0, 2.0, "0.6666666666666666");
    expectRoundTrip<float>(0.1f, 2.0f, "0.1");
    expectRoundTrip<bool>(true, false, "true");
    expectRoundTrip<bool>(false, true, "false");
    // Strings keep their leading space and line end, whereas numbers ignore white space around
    // them.
    expectRoundTrip<String>(" two words\n", "x", " two words\n");
    expectRoundTrip<std::string>("", "x", "");
    expectRoundTrip<Level>(Level::high, Level::low, "1");
}

// An enumeration parameter takes only the enumerators listed for it: a number that names none is
// never turned into a value, and a value that none has is refused by every way in.
TEST_F(ValueParameterTest, AnEnumerationAcceptsOnlyItsListedEnumerators)
{
    // 255 fits the unsigned char under Level, and -1 would wrap to it, so fitting the type is not
    // enough; only 0 and 1 name enumerators.
    for (const char* text : {"7", "2", "-1", "255"})
    {
        SCOPED_TRACE(text);
        Kit::ValueParameter<Level> level("level", "", Level::high);
        EXPECT_FALSE(readText(level, text));
        EXPECT_EQ(level.value(), Level::high);
        EXPECT_EQ(std::string(level.refusal().c_str()), std::string("level cannot be read from \"") + text + "\"");
        Kit::ValueParameter<Shade> shade("shade", "", bright);
        EXPECT_FALSE(readText(shade, text));
        EXPECT_EQ(shade.value(), bright);
    }
    Kit::ValueParameter<Shade> shade("shade", "", bright);
    EXPECT_TRUE(readText(shade, " 0 "));
    EXPECT_EQ(shade.value(), dark);

    Kit::ValueParameter<Level> level("level", "", Level::low);
    // Allowed for Level because its underlying type is fixed, so 9 is a valid value that no
    // enumerator has. The same cast to Shade would be undefined.
    const Level unnamed = static_cast<Level>(9);
    EXPECT_FALSE(level.set(unnamed));
    EXPECT_EQ(level.refusal(), "level must be one of 0, 1");
    EXPECT_EQ(level.value(), Level::low);
    const Kit::ValueParameter<Level> source("source", "", Level::high);
    EXPECT_TRUE(level.assign(source));
    EXPECT_EQ(level.value(), Level::high);

    Kit::TypedOutputConnector<Level> producer("producer", nullptr);
    Oskan::DataFlow::Connect(*level.createInputConnector(nullptr), producer);
    producer.publish(unnamed);
    // Publishing itself raises no objection; the refusal comes when the connected input hands the
    // value on, as an exception because there is no return value to check. The parameter keeps
    // `high`.
    EXPECT_THROW(producer.connectedInput()->preProcess(), Oskan::ParameterException);
    EXPECT_EQ(level.value(), Level::high);
    producer.disconnect();
}

// NaN is one value: holding it and setting it again is no change, and a copy equals it.
TEST_F(ValueParameterTest, NaNIsOneValueEqualToItself)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Kit::ValueParameter<double> p("p", "", nan);
    // A new parameter starts dirty, so both flags are cleared first; otherwise the checks below
    // would say nothing about set().
    p.setClean();
    p.setCleanLumivex();
    // Accepted, yet no change. A plain comparison would find NaN different from itself and raise
    // the flags each time, and so cause needless recomputing.
    EXPECT_TRUE(p.set(nan));
    EXPECT_FALSE(p.isDirty());
    EXPECT_FALSE(p.isDirtyLumivex());
    EXPECT_TRUE(p.equals(*p.duplicate()));
    EXPECT_TRUE(p.set(1.0));
    EXPECT_TRUE(p.isDirty());
    // Treating NaN as equal to itself must not make it equal to a number: p holds 1.0 here.
    EXPECT_FALSE(p.equals(Kit::ValueParameter<double>("q", "", nan)));
    EXPECT_TRUE(p.set(nan));
    EXPECT_TRUE(std::isnan(p.value()));
}

TEST_F(ValueParameterTest, NumbersMayHaveWhiteSpaceAround)
{
    Kit::ValueParameter<int> count("count", "", 0);
    // White space is allowed around the number only; the text "1 2" is refused in the next test.
    EXPECT_TRUE(readText(count, " \t42 \n"));
    EXPECT_EQ(count.value(), 42);
}

// Reads `text` into a parameter "p" of type T that holds T{}; true when the text was refused
// and the value stayed as it was.
template <class T>
bool refusedKeepingTheValue(const std::string& text, std::string& refusal)
{
    Kit::ValueParameter<T> p("p", "", T{});
    const bool accepted = readText(p, text);
    // Handed back through an argument because the parameter is gone after the call. The return
    // value already covers both the verdict and the unchanged value.
    refusal = p.refusal().c_str();
    return !accepted && p.value() == T{};
}

TEST_F(ValueParameterTest, ReadRefusesATextThatIsNoValueAndQuotesIt)
{
    struct Case
    {
        const char* text;
        // A plain function pointer hides the type T, so one table can hold cases for int,
        // unsigned, double, bool and Level.
        bool (*read)(const std::string& text, std::string& refusal);
    };
    // Each text is a near miss. "12abc" and "1.5x" begin with a number, 99999999999 overflows int
    // and 1e999 overflows double. A stream would wrap -1 to a large unsigned number, bool takes
    // neither "yes" nor "1", and Level doesn't read the name of an enumerator.
    for (const Case& c :
         {Case{"abc", refusedKeepingTheValue<int>}, Case{"12abc", refusedKeepingTheValue<int>},
          Case{"", refusedKeepingTheValue<int>}, Case{"1 2", refusedKeepingTheValue<int>},
          Case{"99999999999", refusedKeepingTheValue<int>}, Case{"-1", refusedKeepingTheValue<unsigned>},
          Case{"1.5x", refusedKeepingTheValue<double>}, Case{"1e999", refusedKeepingTheValue<double>},
          Case{"yes", refusedKeepingTheValue<bool>}, Case{"1", refusedKeepingTheValue<bool>},
          Case{"-1", refusedKeepingTheValue<Level>}, Case{"high", refusedKeepingTheValue<Level>}})
    {
        std::string refusal;
        EXPECT_TRUE(c.read(c.text, refusal)) << "'" << c.text << "' was accepted or changed the value";
        EXPECT_EQ(refusal, "p cannot be read from \"" + std::string(c.text) + "\"");
    }
}

TEST_F(ValueParameterTest, TheCheckRefusesValuesWithItsReasonAndAnAcceptedValueClearsIt)
{
    Kit::ValueParameter<double> sigma("sigma", "blur radius", 2.0, Kit::greaterThan(0.0));
    // The text is a proper number, so the reason comes from the check and not from the "cannot be
    // read" message.
    EXPECT_FALSE(readText(sigma, "0"));
    EXPECT_EQ(std::string(sigma.refusal().c_str()), "sigma must be greater than 0");
    EXPECT_EQ(sigma.value(), 2.0);
    EXPECT_FALSE(sigma.set(-1.5));
    // Asks without setting: the answer is the same reason a set would give, or an empty text for a
    // value that would be accepted.
    EXPECT_EQ(sigma.reasonToRefuse(-1.5), "sigma must be greater than 0");
    EXPECT_EQ(sigma.reasonToRefuse(1.0), "");

    EXPECT_TRUE(readText(sigma, "0.5"));
    EXPECT_EQ(sigma.value(), 0.5);
    EXPECT_EQ(sigma.refusal(), "");
}

TEST_F(ValueParameterTest, AValueTheCheckRefusesCannotBeTheFirstOne)
{
    try
    {
        // 0 is below the minimum of 1. A constructor can't return false, so the reason travels in
        // the exception instead.
        Kit::ValueParameter<int> size("size", "", 0, Kit::atLeast(1));
        ADD_FAILURE() << "no exception";
    }
    catch (const Oskan::ParameterException& refused)
    {
        EXPECT_EQ(std::string(refused.text()), "size must be at least 1");
    }
}

TEST_F(ValueParameterTest, OnlyAChangedValueRaisesTheDirtyFlags)
{
    struct Case
    {
        const char* what;
        // Returns true when the operation went as the case expects, so the refused cases negate
        // the result. Lambdas without captures convert to this pointer.
        bool (*change)(Kit::ValueParameter<int>& p);
        bool raised;
    };
    for (const Case& c : {
             Case{"set to the same value", [](Kit::ValueParameter<int>& p) { return p.set(5); }, false},
             Case{"read the same value", [](Kit::ValueParameter<int>& p) { return readText(p, "5"); }, false},
             Case{"set a refused value", [](Kit::ValueParameter<int>& p) { return !p.set(50); }, false},
             Case{"read a text that is no number", [](Kit::ValueParameter<int>& p) { return !readText(p, "x"); },
                  false},
             Case{"set a new value", [](Kit::ValueParameter<int>& p) { return p.set(6); }, true},
             Case{"read a new value", [](Kit::ValueParameter<int>& p) { return readText(p, "7"); }, true},
         })
    {
        // Holds 5 with a limit of 10, so 5 is no change, 50 is refused, and 6 and 7 are real
        // changes.
        Kit::ValueParameter<int> p("p", "", 5, Kit::atMost(10));
        p.setClean();
        p.setCleanLumivex();
        EXPECT_TRUE(c.change(p)) << c.what;
        EXPECT_EQ(p.isDirty(), c.raised) << c.what;
        EXPECT_EQ(p.isDirtyLumivex(), c.raised) << c.what;
    }
}

TEST_F(ValueParameterTest, AssignTakesTheValueOfTheSameClassOnlyAndChecksIt)
{
    Kit::ValueParameter<double> target("target", "", 1.0, Kit::atMost(10.0));
    const Kit::ValueParameter<double> small("small", "", 4.0);
    const Kit::ValueParameter<double> large("large", "", 40.0);
    const Kit::ValueParameter<int> integer("integer", "", 4);
    const OskanTest::TestParameter foreign("foreign", 4);

    EXPECT_TRUE(target.assign(small));
    EXPECT_EQ(target.value(), 4.0);
    // The target's own check decides: 40 was fine for `large`, which has none, but is above the
    // target's limit of 10.
    EXPECT_FALSE(target.assign(large));
    EXPECT_EQ(refusalOf(target), "target must be at most 10");
    // Both hold 4, the number the target holds by now, so only their class can be the reason for
    // the refusal.
    const Oskan::DataFlow::ParameterBase* const others[] = {&integer, &foreign};
    for (const Oskan::DataFlow::ParameterBase* other : others)
    {
        EXPECT_FALSE(target.assign(*other));
        EXPECT_EQ(refusalOf(target), "target cannot take the value of " + std::string(other->name().c_str()) +
                                         ", a parameter of another class");
        EXPECT_FALSE(target.equals(*other));
    }
    EXPECT_EQ(target.value(), 4.0);
    // Equality is about class and value; the different names and checks don't count.
    EXPECT_TRUE(target.equals(small));
    EXPECT_FALSE(target.equals(large));
}

TEST_F(ValueParameterTest, DuplicateIsAnIndependentCopyInTheCoreAllocation)
{
    Kit::ValueParameter<String> path("path", "input file", "a.png", Kit::notEmpty<String>());
    // Clears only the first flag, so the copy shows that each flag is carried over as it is.
    path.setClean();
    const std::size_t liveBefore = Oskan::Core::liveAllocations();
    {
        // Kept inside the block so that the last reference goes before the allocations are counted
        // again.
        const boost::shared_ptr<Oskan::DataFlow::ParameterBase> copy = path.duplicate();
        EXPECT_GT(Oskan::Core::liveAllocations(), liveBefore);
        auto& same = dynamic_cast<Kit::ValueParameter<String>&>(*copy);
        EXPECT_EQ(same.name(), "path");
        EXPECT_EQ(same.description(), "input file");
        EXPECT_EQ(same.value(), "a.png");
        EXPECT_FALSE(same.isDirty());
        EXPECT_TRUE(same.isDirtyLumivex());
        EXPECT_FALSE(same.set("")) << "the copy keeps the check";
        EXPECT_EQ(same.refusal(), "path must not be empty");
        EXPECT_TRUE(same.set("b.png"));
        // The copy's new value and its earlier refusal must leave the original's value and reason
        // alone.
        EXPECT_EQ(path.value(), "a.png");
        EXPECT_EQ(path.refusal(), "");
    }
    // Back to the earlier count, so the copy and the strings made along the way have all been
    // released.
    EXPECT_EQ(Oskan::Core::liveAllocations(), liveBefore);
}

TEST_F(ValueParameterTest, ADerivedClassMustDuplicateItself)
{
    struct Derived : Kit::ValueParameter<int>
    {
        Derived() : ValueParameter("derived", "", 1) {}
    };
    // duplicate() builds a plain ValueParameter, so a derived object would lose its own part. The
    // type test turns this into an error whose text is the condition itself.
    Derived derived;
    EXPECT_EQ(internalErrorText([&] { derived.duplicate(); }), "typeid(*this) == typeid(ValueParameter)");
}

TEST_F(ValueParameterTest, ChecksGiveTheirReasonOnlyForValuesTheyRefuse)
{
    struct Case
    {
        Kit::ValueCheck<int> check;
        int accepted;
        int refused;
        const char* reason;
    };
    // Accepted and refused values are neighbours, so an off-by-one at a limit shows up. `between`
    // includes both ends: 0 and 50 pass, -1 and 51 don't.
    const Case cases[] = {
        {Kit::greaterThan(0), 1, 0, "must be greater than 0"},
        {Kit::atLeast(-2), -2, -3, "must be at least -2"},
        {Kit::lessThan(10), 9, 10, "must be less than 10"},
        {Kit::atMost(10), 10, 11, "must be at most 10"},
        {Kit::between(0, 50), 50, 51, "must be between 0 and 50"},
        {Kit::between(0, 50), 0, -1, "must be between 0 and 50"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.check(c.accepted), "") << c.reason;
        EXPECT_EQ(c.check(c.refused), c.reason);
    }
    EXPECT_EQ(Kit::ValueCheck<int>()(-1000), "") << "a default check accepts every value";
    // Comparisons with NaN are false, so a check that refused only when value <= limit would let
    // it through.
    EXPECT_EQ(Kit::greaterThan(0.0)(std::numeric_limits<double>::quiet_NaN()), "must be greater than 0")
        << "not a number is refused";
    EXPECT_EQ(Kit::notEmpty<std::string>()(""), "must not be empty");
    EXPECT_EQ(Kit::notEmpty<std::string>()("x"), "");
}

TEST_F(ValueParameterTest, ACheckKeepsItsOwnCopyOfTheTest)
{
    Kit::ValueCheck<std::string> copy;
    {
        const std::string forbidden = "nothing";
        const Kit::ValueCheck<std::string> original(
            [forbidden](const std::string& value) { return value == forbidden ? "must be something" : ""; });
        // The block ends before `copy` is used, so the original check and the string are gone by
        // then. The copy works only if it holds the callable and its captured text itself.
        copy = original;
    }
    EXPECT_EQ(copy("nothing"), "must be something");
    EXPECT_EQ(copy("x"), "");
    Kit::ValueCheck<std::string> moved(std::move(copy));
    EXPECT_EQ(moved("nothing"), "must be something");
    // Using the moved-from check is deliberate: it has to act like a default one and not fail for
    // lack of a test.
    EXPECT_EQ(copy("nothing"), "") << "a moved-from check accepts every value";
}

TEST_F(ValueParameterTest, StringsConvertBothWaysWithEveryCharacter)
{
    // The length 3 is needed: built from the literal alone, the string would end at the null
    // character and hold just "a".
    const std::string withNull("a\0b", 3);
    const String converted = Kit::toString(withNull);
    EXPECT_EQ(converted.size(), 3u);
    EXPECT_EQ(Kit::toStdString(converted), withNull);
    EXPECT_EQ(Kit::toStringView(converted), std::string_view(withNull));
    EXPECT_EQ(Kit::toString(""), String());
}

} // namespace
