// A minimal host, built against the installed package: a source node and a doubling node linked
// by connectors of its own, processed by a controller from the sink; at the end the core
// allocation holds no more blocks than when main started. README.md shows its regions.
#include <oskan/data_flow/DataFlow.h>

#include <iostream>
#include <typeinfo>

namespace {

using namespace Oskan::DataFlow;

// [guide:readme-connectors]
// Connectors say which data type they carry; linking compares only that type.
struct NumberInput : InputConnector
{
    using InputConnector::InputConnector;
    const std::type_info& dataType() const override { return typeid(int); }
    void preProcess() override {}
    void postProcess() override {}
    void flush() override {}
};

struct NumberOutput : OutputConnector
{
    using OutputConnector::OutputConnector;
    const std::type_info& dataType() const override { return typeid(int); }
    void flush() override { setDataPtr(nullptr); } // the next run recomputes the value
};
// [guide:end]

// [guide:readme-source]
// A node without inputs: its work is to offer the number it holds.
struct Source : Node
{
    Source() : Node("Source"), out("value", this) { addOutput(&out); }
    void internalProcess() override { out.setDataPtr(&value); }

    NumberOutput out;
    int value = 21;
};
// [guide:end]

// [guide:readme-node]
// A node adds its connectors and does its work in internalProcess; the controller calls it once
// its producers' outputs hold data.
class Doubler : public Node
{
public:
    Doubler() : Node("Doubler"), in_("source", this), out_("result", this)
    {
        addInput(&in_);
        addOutput(&out_);
    }

    int result() const { return result_; }

protected:
    void internalProcess() override
    {
        result_ = 2 * *static_cast<const int*>(in_.connectedOutput()->data());
        out_.setDataPtr(&result_);
    }

private:
    NumberInput in_;
    NumberOutput out_;
    int result_ = 0;
};
// [guide:end]

int runHost()
{
    // [guide:readme-run]
    Oskan::Core::Library::initialize();
    AutoInitializer framework; // stops the framework when the scope ends
    Source source;
    Doubler doubler;
    Connect(*doubler.input(0), *source.output(0)); // throws when the data types differ
    Controller controller;
    controller.addNode(&source);
    controller.addNode(&doubler);
    controller.setSinkNode(&doubler);
    controller.process();    // pulls the graph from the sink: Source, then Doubler
    std::cout << "host ran: " << source.debugId() << " -> " << doubler.debugId() << " = " << doubler.result()
              << std::endl;
    controller.flushGraph(); // so that the next run recomputes everything
    // [guide:end]
    doubler.disconnect();
    return doubler.result() == 42 ? 0 : 1;
}

} // namespace

// True when the core allocation holds no more blocks than `liveAtStart` once the framework has
// stopped.
bool releasedEverything(std::size_t liveAtStart)
{
    // [guide:readme-shutdown]
    // After the last controller is gone and the framework has stopped, the shared scheduler is
    // the one block left beside those the library made when it was loaded; terminating it brings
    // the count back to what it was when main started.
    Oskan::DataFlow::internal::ControllerImpl::terminateScheduler();
    const bool released = Oskan::Core::liveAllocations() == liveAtStart;
    // [guide:end]
    return released;
}

int main()
{
    const std::size_t liveAtStart = Oskan::Core::liveAllocations(); // what the library made when loaded
    // The kit comes with the installed package: its headers and its exported scope guard.
    const Oskan::DataFlow::Kit::CoreLibraryGuard core;
    try
    {
        const int result = runHost();
        if (!releasedEverything(liveAtStart))
        {
            std::cerr << "host failed: " << Oskan::Core::liveAllocations() << " blocks still live" << std::endl;
            return 1;
        }
        return result;
    }
    catch (const std::exception& failure)
    {
        std::cerr << "host failed: " << failure.what() << std::endl;
        return 1;
    }
}
