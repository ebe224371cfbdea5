// Every public operation of the framework that returns normally allocates only through the core
// layer: the global operator new, counted around each operation, is never asked (oneTBB's own
// memory comes from malloc and is not counted). Host code inside an operation (a node's work, a
// factory) allocates nothing here, and every stream writes into a fixed buffer, so that whatever
// the count sees is the framework's.
#include "allocation_counts/GlobalAllocationCounter.h"
#include "librarian/LibrarianTestTypes.h"
#include "support/LibraryTest.h"
#include "support/TestConnectors.h"

#include <oskan/data_flow/DataFlow.h>
#include <oskan/data_flow/kit/Kit.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <istream>
#include <ostream>
#include <streambuf>

namespace OskanTest {
namespace {

namespace Kit = Oskan::DataFlow::Kit;
namespace NodeDebugUtils = Oskan::DataFlow::NodeDebugUtils;
using Oskan::DataFlow::Controller;
using Oskan::DataFlow::Library;
using Oskan::DataFlow::NodeLibrarian;
using Oskan::DataFlow::ParameterBase;
using Oskan::DataFlow::ParameterSet;

// Long enough that every copy of a name is a block of its own.
const char* const kLongName = "a node name too long for the short-string buffer";

// A stream buffer over a fixed array: writing and reading ask for no memory.
class FixedBuffer : public std::streambuf
{
public:
    FixedBuffer() { setp(text_, text_ + sizeof text_); }
    explicit FixedBuffer(const char* content)
    {
        std::size_t length = 0;
        while (content[length] != '\0' && length < sizeof text_)
        {
            text_[length] = content[length];
            ++length;
        }
        setg(text_, text_, text_ + length);
    }

private:
    char text_[1 << 16];
};

// A node with an input (unless it is a source) and an output of its own, allocating nothing
// outside the framework.
class MemberNode : public Node
{
public:
    explicit MemberNode(const String& name, bool source = false) : Node(name), input_("in", this), output_("out", this)
    {
        if (!source)
            addInput(&input_);
        addOutput(&output_);
    }

    TestInput& in() { return input_; }
    TestOutput& out() { return output_; }

protected:
    void internalProcess() override { output_.setDataPtr(&payload_); }

private:
    TestInput input_;
    TestOutput output_;
    int payload_ = 0;
};

// A node that works in slices and only counts them.
class CountingSliceNode : public Node
{
public:
    CountingSliceNode() : Node("Slices") {}
    BlockedRange rangeToProcess() const override { return BlockedRange(1, 1000); }
    void processSlice(std::size_t begin, std::size_t end) override { indices += end - begin; }

    std::atomic<std::size_t> indices{0};

protected:
    void internalProcess() override { controller()->processSlices(this); }
};

// A source -> middle -> sink chain of member nodes on a controller, with a kit parameter on the
// middle node's parameter set.
class Scene
{
public:
    Scene() : source(kLongName, true), middle(kLongName), sink(kLongName), gain(kLongName, "", 1)
    {
        Oskan::DataFlow::Connect(middle.in(), source.out());
        Oskan::DataFlow::Connect(sink.in(), middle.out());
        for (Node* node : {static_cast<Node*>(&source), static_cast<Node*>(&middle), static_cast<Node*>(&sink)})
            controller.addNode(node);
        controller.setSinkNode(&sink);
        parameters.insert(ParameterSet::Pointer(&gain, Oskan::NullDeleter(), Oskan::OskanAllocator<ParameterBase>()));
    }

    MemberNode source;
    MemberNode middle;
    MemberNode sink;
    Kit::ValueParameter<int> gain;
    ParameterSet parameters;
    Controller controller;
    FixedBuffer output;
    std::ostream stream{&output};
};

struct Operation
{
    const char* name;
    std::function<void(Scene&)> run;
};

void runFrame(Controller& controller)
{
    controller.processAsync();
    controller.wait(60.0, 0.0);
}

const Operation kOperations[] = {
    {"a node made and destroyed", [](Scene&) { MemberNode node(kLongName); }},
    {"Node::setName and debugId",
     [](Scene& s) {
         s.middle.setName("another name, also too long for the short-string buffer");
         s.middle.debugId();
     }},
    {"Node::input by name", [](Scene& s) { s.middle.input("in"); }},
    {"Connect and disconnect",
     [](Scene& s) {
         s.sink.in().disconnect();
         Oskan::DataFlow::Connect(s.sink.in(), s.middle.out());
     }},
    {"Node::convertToConnector", [](Scene& s) { s.middle.convertToConnector(&s.gain); }},
    {"ParameterSet copy and combine",
     [](Scene& s) {
         const ParameterSet copy(s.parameters);
         Oskan::DataFlow::combine(copy, s.parameters);
     }},
    {"ParameterSet::getParameter", [](Scene& s) { s.parameters.getParameter(kLongName); }},
    {"a controller made and destroyed", [](Scene&) { Controller controller; }},
    {"Controller::addNode and removeNode",
     [](Scene& s) {
         s.controller.addNode(&s.source);
         s.controller.removeNode(&s.source);
     }},
    {"Controller::process", [](Scene& s) { s.controller.process(); }},
    {"Controller::flushGraph and process again",
     [](Scene& s) {
         s.controller.flushGraph();
         s.controller.process();
     }},
    {"Controller::processAsync and wait",
     [](Scene& s) {
         s.controller.flushGraph();
         runFrame(s.controller);
     }},
    {"Controller::cancelProcess and wait",
     [](Scene& s) {
         s.controller.cancelProcess();
         s.controller.wait(60.0, 0.0);
     }},
    {"Controller::processSlices",
     [](Scene&) {
         CountingSliceNode node;
         Controller controller;
         controller.addNode(&node);
         controller.setSinkNode(&node);
         controller.process();
     }},
    {"Controller::findUnconnectedNodes", [](Scene& s) { s.controller.findUnconnectedNodes(); }},
    {"a controller copied", [](Scene& s) { Controller copy(s.controller); }},
    {"operator<< of a node", [](Scene& s) { s.stream << s.middle; }},
    {"operator<< of a parameter set", [](Scene& s) { s.stream << s.parameters; }},
    {"NodeDebugUtils::getReachableNodes", [](Scene& s) { NodeDebugUtils::getReachableNodes(&s.sink); }},
    {"NodeDebugUtils::writeGraph", [](Scene& s) { NodeDebugUtils::writeGraph(s.stream, &s.sink); }},
    {"GraphWriter", [](Scene& s) { s.stream << Oskan::DataFlow::GraphWriter(&s.sink); }},
    {"NodeDebugUtils::writeDot", [](Scene& s) { NodeDebugUtils::writeDot(s.stream, &s.sink); }},
    {"DotWriter", [](Scene& s) { s.stream << Oskan::DataFlow::DotWriter(&s.sink); }},
    {"Library::terminate and initialize",
     [](Scene&) {
         Library::terminate();
         Library::initialize();
     }},
    {"Kit::ValueParameter set, read, write and duplicate",
     [](Scene& s) {
         s.gain.set(7);
         FixedBuffer text(" 12 ");
         std::istream stream(&text);
         s.gain.read(stream);
         s.gain.write(s.stream);
         s.gain.duplicate();
     }},
    {"Kit::toText", [](Scene&) { Kit::toText(0.1); }},
};

using GlobalAllocationTest = LibraryTest;

TEST_F(GlobalAllocationTest, PublicOperationsAllocateOnlyThroughTheCoreLayer)
{
    // The count must see global requests, or every check below holds trivially.
    {
        GlobalAllocationCounter counter;
        int* volatile block = new int(1);
        delete block;
        ASSERT_EQ(counter.requests(), 1u);
    }
    for (const Operation& operation : kOperations)
    {
        SCOPED_TRACE(operation.name);
        Scene scene;
        std::size_t requests = 0;
        {
            GlobalAllocationCounter counter;
            operation.run(scene);
            requests = counter.requests();
        }
        EXPECT_EQ(requests, 0u);
    }
}

// Registering and looking up node types: the factories and records come from the core layer.
TEST_F(GlobalAllocationTest, TheLibrarianAllocatesOnlyThroughTheCoreLayer)
{
    DestructionCounts counts;
    CountingFactory* factory = newFactory("node", counts);
    CountingMetaData* record = newRecord(kLongName, 1u, "client", counts);
    NodeLibrarian& librarian = *NodeLibrarian::Instance();
    std::size_t requests = 0;
    {
        GlobalAllocationCounter counter;
        librarian.add(factory, record);
        librarian.createNodeByClientID("no such client", static_cast<NodeTargetType>(0));
        librarian.clearAll();
        requests = counter.requests();
    }
    EXPECT_EQ(requests, 0u);
    EXPECT_EQ(counts.factories, 1);
    EXPECT_EQ(counts.records, 1);
}

} // namespace
} // namespace OskanTest
