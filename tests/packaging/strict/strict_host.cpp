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

// A producer whose one output feeds two consumers.
class Producer : public Node
{
public:
    Producer() : Node("producer"), out("out", this, [this](OutputConnector* branch) { addOutput(branch); }) {}
    Kit::FanOutOutput<double> out;

protected:
    void internalProcess() override { out.publish(1.5); }
};

class Consumer : public Node
{
public:
    explicit Consumer(const char* name) : Node(name), in("in", this), out("out", this)
    {
        addInput(&in);
        addOutput(&out);
    }
    Kit::TypedInputConnector<double> in;
    Kit::TypedOutputConnector<double> out;

protected:
    void internalProcess() override { out.publish(in.value()); }
};

// The fan-out, a run as a value and a flush of what changed: true when both consumers got the value.
bool fansOutAndRuns()
{
    AutoInitializer framework;
    Producer producer;
    Consumer left("left");
    Consumer right("right");
    Connect(left.in, producer.out);
    Connect(right.in, producer.out);
    Kit::RunController controller;
    for (Node* node : {static_cast<Node*>(&producer), static_cast<Node*>(&left), static_cast<Node*>(&right)})
        controller.addNode(node);
    controller.setSinkNode(&left);
    const bool leftRan = Kit::flushChanged(controller) && controller.start().result().completed();
    controller.setSinkNode(&right);
    const bool rightRan = controller.start().result().completed();
    const bool bothGotIt = left.out.value() == 1.5 && right.out.value() == 1.5;
    left.disconnect();
    right.disconnect();
    return leftRan && rightRan && bothGotIt;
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
    const bool ran = fansOutAndRuns();
    std::cout << "strict host ran: " << (allRoundTrip && refused && ran ? "ok" : "a value was lost") << std::endl;
    return allRoundTrip && refused && ran ? 0 : 1;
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
