// A minimal host: starts the libraries, links two nodes and prints their identifiers.
#include <oskan/data_flow/DataFlow.h>

#include <iostream>
#include <typeinfo>

namespace {

using namespace Oskan::DataFlow;

struct In : InputConnector
{
    using InputConnector::InputConnector;
    const std::type_info& dataType() const override { return typeid(int); }
    void preProcess() override {}
    void postProcess() override {}
    void flush() override {}
};

struct Out : OutputConnector
{
    using OutputConnector::OutputConnector;
    const std::type_info& dataType() const override { return typeid(int); }
    void flush() override {}
};

struct Source : Node
{
    Source() : Node("Source"), out("out", this) { addOutput(&out); }
    Out out;
};

struct Sink : Node
{
    Sink() : Node("Sink"), in("in", this) { addInput(&in); }
    In in;
};

} // namespace

int main()
{
    Oskan::Core::Library::initialize();
    AutoInitializer library;
    {
        Source source;
        Sink sink;
        Connect(sink.in, source.out);
        std::cout << "host ran: " << source.debugId() << " -> " << source.out.connectedInput()->node()->debugId()
                  << std::endl;
        sink.in.disconnect();
    }
    return 0;
}
