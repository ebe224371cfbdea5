// hello_graph: the smallest host. A source offers a number, a doubling node multiplies it by its
// parameter "factor", and a controller processes the graph from its sink.
//
//   +--------+ value        source +---------+
//   | Source | ----------------->  | Doubler |  sink, parameter factor (> 0)
//   +--------+                     +---------+
#include <oskan/data_flow/DataFlow.h>

#include <iostream>
#include <sstream>

using namespace Oskan::DataFlow;

// [guide:readme-kit-nodes]
class Source : public Node
{
public:
    Source() : Node("Source"), value_("value", this) { addOutput(&value_); }

protected:
    void internalProcess() override { value_.publish(21); } // the output keeps the number

private:
    Kit::TypedOutputConnector<int> value_;
};

class Doubler : public Node
{
public:
    Doubler()
        : Node("Doubler"),
          source_("source", this),
          result_("result", this),
          factor_("factor", "what the source is multiplied by", 2, Kit::greaterThan(0))
    {
        addInput(&source_);
        addOutput(&result_);
        registerParameter(&factor_);
    }

    int result() const { return result_.value(); }
    Kit::ValueParameter<int>& factor() { return factor_; }

protected:
    void internalProcess() override { result_.publish(factor_.value() * source_.value()); }

private:
    Kit::TypedInputConnector<int> source_;
    Kit::TypedOutputConnector<int> result_;
    Kit::ValueParameter<int> factor_;
};
// [guide:end]

int main()
{
    // [guide:readme-kit-run]
    const Kit::CoreLibraryGuard core; // the core layer first, stopped last
    AutoInitializer framework;        // stops the framework when the scope ends
    Source source;                    // nodes are destroyed before the framework stops
    Doubler doubler;
    Connect(*doubler.input("source"), *source.output("value")); // throws when the data types differ
    Controller controller;
    controller.addNode(&source);
    controller.addNode(&doubler);
    controller.setSinkNode(&doubler);
    controller.process(); // pulls the graph from the sink: Source, then Doubler
    std::cout << source.debugId() << " -> " << doubler.debugId() << " = " << doubler.result() << "\n";
    // [guide:end]
    const int first = doubler.result();

    // Settings arrive as text; a refused one says why and leaves the value alone.
    for (const char* setting : {"0", "three", "3"})
    {
        std::istringstream text(setting);
        if (!doubler.factor().read(text))
            std::cout << "refused: " << doubler.factor().refusal() << "\n";
    }
    controller.flushGraph(); // the outputs let go of their values, so the next run recomputes them
    controller.process();
    std::cout << "factor " << doubler.factor().value() << ": " << doubler.result() << "\n";
    return first == 42 && doubler.result() == 63 ? 0 : 1;
}
