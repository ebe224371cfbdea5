// A host file that includes both umbrella headers and instantiates the kit's templates, built
// against the installed package with every warning an error (-Wall -Wextra -Wpedantic -Wshadow
// -Wconversion -Wsign-conversion -Werror): a template whose code warns only once instantiated
// fails here. It runs too, and fails when a value does not survive write, read and set.
#include <oskan/core/Core.h>
#include <oskan/data_flow/DataFlow.h>

#include <iostream>
#include <sstream>
#include <string>

namespace {

using namespace Oskan::DataFlow;

enum class Mode
{
    fast,
    exact
};

enum class Level
{
    low,
    high
};

} // namespace

template <>
struct Oskan::DataFlow::Kit::Enumerators<Level>
{
    static constexpr Level values[] = {Level::low, Level::high};
};

namespace {

// Writes `parameter`, reads the text back into it, then sets `other`: true when the text read
// back is the text written and `other` is accepted.
template <class Parameter, class T>
bool roundTrips(Parameter& parameter, const T& other)
{
    std::ostringstream written;
    parameter.write(written);
    std::istringstream text(written.str());
    if (!parameter.read(text))
        return false;
    std::ostringstream again;
    parameter.write(again);
    return again.str() == written.str() && parameter.set(other) && parameter.value() == other;
}

int runChecks()
{
    Kit::ValueParameter<std::string> text("text", "a text", "rose");
    Kit::ValueParameter<String> name("name", "a name", "rose");
    Kit::ValueParameter<double> sigma("sigma", "a radius", 2.5, Kit::greaterThan(0.0));
    Kit::ValueParameter<int> count("count", "a count", 3, Kit::atLeast(1));
    Kit::ValueParameter<unsigned> size("size", "a size", 4U);
    Kit::ValueParameter<Level> level("level", "a level", Level::low);
    Kit::ChoiceParameter<Mode> mode("mode", "a mode", Mode::fast, {{Mode::fast, "fast"}, {Mode::exact, "exact"}});
    const bool allRoundTrip = roundTrips(text, std::string("tulip")) && roundTrips(name, String("tulip")) &&
                              roundTrips(sigma, 0.25) && roundTrips(count, 7) && roundTrips(size, 9U) &&
                              roundTrips(level, Level::high) && roundTrips(mode, Mode::exact);
    const bool refused = !count.set(0) && !count.refusal().empty();
    std::cout << "strict host ran: " << (allRoundTrip && refused ? "ok" : "a value was lost") << std::endl;
    return allRoundTrip && refused ? 0 : 1;
}

} // namespace

int main()
{
    const Kit::CoreLibraryGuard core;
    try
    {
        return runChecks();
    }
    catch (const std::exception& failure)
    {
        std::cerr << "strict host failed: " << failure.what() << std::endl;
        return 1;
    }
}
