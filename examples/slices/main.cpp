// slices: a node that works in slices, which its controller runs as a parallel loop. A failing
// slice is stored, not thrown, and a wait() must follow it to reset the controller's cancelled group.
//
//   Numbers (1000 values) -> SquareRoots (sink; index range 0..1000, run in slices)
#include <oskan/data_flow/DataFlow.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

using namespace Oskan::DataFlow;
using Values = std::vector<double>;

struct Numbers : Node
{
    Numbers() : Node("Numbers"), out("values", this) { addOutput(&out); }
    void internalProcess() override { out.publish(values); }

    Kit::TypedOutputConnector<Values> out;
    Values values = Values(1000, 4.0);
};

struct SquareRoots : Node
{
    SquareRoots() : Node("SquareRoots"), in("numbers", this), out("roots", this)
    {
        addInput(&in);
        addOutput(&out);
    }
    BlockedRange rangeToProcess() const override { return BlockedRange(1, in.value().size()); }

    // Called for disjoint parts of the range at the same time: writes only its own indices.
    void processSlice(std::size_t begin, std::size_t end) override
    {
        for (std::size_t i = begin; i < end; ++i)
        {
            if (in.value()[i] < 0.0)
                throw Oskan::ParameterException(__FILE__, __LINE__, ("negative at " + std::to_string(i)).c_str());
            roots[i] = std::sqrt(in.value()[i]);
        }
    }

    void internalProcess() override
    {
        roots.assign(in.value().size(), 0.0);
        Controller* running = Controller::processingController(this); // the walk's, not the last adder
        running->processSlices(this);
        if (running->controllerStatus() == Controller::eRunning) // a failed slice stopped it
            out.publish(roots);                                  // so no half-made result
    }

    Kit::TypedInputConnector<Values> in;
    Kit::TypedOutputConnector<Values> out;
    Values roots;
};

int main()
{
    const Kit::CoreLibraryGuard core;
    AutoInitializer framework;
    Numbers numbers;
    SquareRoots squareRoots;
    Connect(squareRoots.in, numbers.out);
    Controller controller;
    controller.addNode(&numbers);
    controller.addNode(&squareRoots);
    controller.setSinkNode(&squareRoots);

    // [guide:slices-after-a-failure]
    numbers.values[700] = -1.0;
    controller.process(); // returns normally: a failed slice is stored, not thrown
    const auto failure = controller.getException();
    const bool published = squareRoots.out.hasData();
    std::cout << "first run: " << (failure ? failure->what() : "no failure") << (published ? ", a result" : "") << "\n";

    // The failed slice cancelled the controller's group: until a wait() resets it, no slice of
    // this controller runs. No frame runs, so wait returns at once, after flushing the graph.
    controller.wait(1.0, 0.01);
    controller.saveException(nullptr); // process() does not clear the stored failure
    numbers.values[700] = 9.0;
    controller.process();
    // [guide:end]
    const Values* roots = squareRoots.out.valueOrNull();
    std::cout << "second run: root of 9 = " << (roots ? (*roots)[700] : -1.0) << "\n";
    return failure && !published && !controller.getException() && roots && (*roots)[700] == 3.0 ? 0 : 1;
}
