#include "FuzzGraph.h"

#include "FuzzCheck.h"

#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/InternalException.h>
#include <oskan/core/ParameterException.h>
#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/diagnostics/DotWriter.h>
#include <oskan/data_flow/diagnostics/GraphWriter.h>
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace OskanFuzz {

using Oskan::DataFlow::Controller;
using Oskan::DataFlow::InputConnector;
using Oskan::DataFlow::Node;
using Oskan::DataFlow::OutputConnector;
using Oskan::DataFlow::String;

namespace {

// Few names, so that identifiers of one name are numbered and renaming meets old names.
const char* const kNames[] = {"Blur", "Sharpen", "", "Blur [0]"};

const char* const kCycleText = "Cycle of links: the node is its own producer";

// The failures a walk over the pool may end with.
bool isExpectedFailure(const std::exception& failure)
{
    if (const auto* internal = dynamic_cast<const Oskan::InternalException*>(&failure))
    {
        const std::string text = internal->text();
        return text == "pSink" || text == "producerOutput" || text == kCycleText;
    }
    if (const auto* parameter = dynamic_cast<const Oskan::ParameterException*>(&failure))
        return std::strcmp(parameter->text(), FuzzNode::kFailureText) == 0;
    if (const auto* runtime = dynamic_cast<const Oskan::CPURuntimeException*>(&failure))
        return runtime->condition() == Oskan::CPURuntimeException::eForeignException;
    return dynamic_cast<const std::runtime_error*>(&failure) != nullptr &&
           std::strcmp(failure.what(), FuzzNode::kFailureText) == 0;
}

std::string text(const String& string)
{
    return std::string(string.data(), string.size());
}

// OSKAN_FUZZ_TRACE=1 names every operation and every failure of a walk, for reading an input.
bool tracing()
{
    static const bool trace = std::getenv("OSKAN_FUZZ_TRACE") != nullptr;
    return trace;
}

bool contains(const std::string& haystack, const std::string& needle)
{
    return haystack.find(needle) != std::string::npos;
}

} // namespace

FuzzGraph::FuzzGraph() = default;
FuzzGraph::~FuzzGraph() = default;

void FuzzGraph::step(ByteReader& bytes)
{
    struct Operation
    {
        void (FuzzGraph::*run)(ByteReader&);
        const char* name;
    };
    static const Operation operations[] = {
        {&FuzzGraph::create, "create"},         {&FuzzGraph::destroy, "destroy"},
        {&FuzzGraph::addConnector, "connector"}, {&FuzzGraph::link, "link"},
        {&FuzzGraph::link, "link"},             {&FuzzGraph::unlink, "unlink"},
        {&FuzzGraph::rename, "rename"},         {&FuzzGraph::dump, "dump"},
        {&FuzzGraph::process, "process"},       {&FuzzGraph::processAsync, "processAsync"},
        {&FuzzGraph::flush, "flushGraph"},      {&FuzzGraph::enlist, "enlist"},
        {&FuzzGraph::setData, "data"},          {&FuzzGraph::setBehaviour, "behaviour"},
        {&FuzzGraph::changeSettings, "settings"}};
    require(controller_.controllerStatus() == Controller::eStopped, "the controller is not stopped between runs");
    const Operation& operation = operations[bytes.below(std::size(operations))];
    if (tracing())
        std::fprintf(stderr, "%s\n", operation.name);
    (this->*operation.run)(bytes);
    checkLinks();
    checkIdentifiers();
}

FuzzNode* FuzzGraph::node(ByteReader& bytes)
{
    return pool_[bytes.below(kPoolSize)].get();
}

InputConnector* FuzzGraph::input(ByteReader& bytes)
{
    FuzzNode* owner = node(bytes);
    const std::size_t index = bytes.byte();
    return owner == nullptr || owner->numberOfInputs() == 0 ? nullptr
                                                            : owner->input(index % owner->numberOfInputs());
}

OutputConnector* FuzzGraph::output(ByteReader& bytes)
{
    FuzzNode* owner = node(bytes);
    const std::size_t index = bytes.byte();
    return owner == nullptr || owner->numberOfOutputs() == 0 ? nullptr
                                                             : owner->output(index % owner->numberOfOutputs());
}

void FuzzGraph::create(ByteReader& bytes)
{
    std::unique_ptr<FuzzNode>& slot = pool_[bytes.below(kPoolSize)];
    const char* name = kNames[bytes.below(std::size(kNames))];
    const std::size_t inputs = bytes.below(3);
    const std::size_t outputs = bytes.below(3);
    if (slot)
        return;
    slot = std::make_unique<FuzzNode>(String(name), walk_);
    for (std::size_t i = 0; i < inputs; ++i)
        slot->addTypedInput(bytes.flag());
    for (std::size_t i = 0; i < outputs; ++i)
        slot->addTypedOutput(bytes.flag());
}

void FuzzGraph::destroy(ByteReader& bytes)
{
    std::unique_ptr<FuzzNode>& slot = pool_[bytes.below(kPoolSize)];
    if (!slot)
        return;
    // The controller must not keep a pointer to a destroyed node.
    while (controller_.removeNode(slot.get()))
    {
    }
    if (controller_.getSinkNode() == slot.get())
        controller_.setSinkNode(nullptr);
    slot.reset();
}

void FuzzGraph::addConnector(ByteReader& bytes)
{
    FuzzNode* owner = node(bytes);
    const bool isInput = bytes.flag();
    const bool floating = bytes.flag();
    if (owner == nullptr)
        return;
    if (isInput)
        owner->addTypedInput(floating);
    else
        owner->addTypedOutput(floating);
}

void FuzzGraph::link(ByteReader& bytes)
{
    InputConnector* in = input(bytes);
    OutputConnector* out = output(bytes);
    const std::size_t way = bytes.below(3);
    if (in == nullptr || out == nullptr)
        return;
    const bool compatible = in->dataType() == out->dataType();
    const OutputConnector* producerBefore = in->connectedOutput();
    const InputConnector* consumerBefore = out->connectedInput();
    bool linked = true;
    if (way == 2)
    {
        linked = in->connect(out);
    }
    else
    {
        try
        {
            if (way == 0)
                Oskan::DataFlow::Connect(*in, *out);
            else
                Oskan::DataFlow::Connect(*out, *in);
        }
        catch (const Oskan::InternalException& failure)
        {
            require(std::string(failure.text()) == "ConnectorsAreCompatible(out, in)", "Connect failed otherwise");
            linked = false;
        }
    }
    require(linked == compatible, "linking succeeded exactly for equal data types");
    if (linked)
        require(in->connectedOutput() == out && out->connectedInput() == in, "a new link names both ends");
    else
        require(in->connectedOutput() == producerBefore && out->connectedInput() == consumerBefore,
                "a refused link changed a link");
}

void FuzzGraph::unlink(ByteReader& bytes)
{
    switch (bytes.below(4))
    {
    case 0:
        if (InputConnector* in = input(bytes))
            in->disconnect();
        break;
    case 1:
        if (InputConnector* in = input(bytes))
            require(in->connect(nullptr) && in->connectedOutput() == nullptr, "connect(nullptr) unlinks");
        break;
    case 2:
        if (OutputConnector* out = output(bytes))
            out->disconnect();
        break;
    default:
        if (FuzzNode* owner = node(bytes))
        {
            owner->disconnect();
            for (std::size_t i = 0; i < owner->numberOfInputs(); ++i)
                require(owner->input(i)->connectedOutput() == nullptr, "a disconnected node keeps an input link");
            for (std::size_t i = 0; i < owner->numberOfOutputs(); ++i)
                require(owner->output(i)->connectedInput() == nullptr, "a disconnected node keeps an output link");
        }
    }
}

void FuzzGraph::rename(ByteReader& bytes)
{
    FuzzNode* owner = node(bytes);
    const char* name = kNames[bytes.below(std::size(kNames))];
    if (owner != nullptr)
    {
        owner->setName(String(name));
        require(text(owner->name()) == name, "a renamed node keeps its old name");
    }
}

void FuzzGraph::dump(ByteReader& bytes)
{
    FuzzNode* start = node(bytes);
    const std::size_t kind = bytes.below(3);
    if (start == nullptr)
        return;
    std::ostringstream stream;
    const std::string header = "Node " + text(start->debugId());
    if (kind == 0)
    {
        stream << *start;
        require(stream.str().rfind(header, 0) == 0, "a node's dump starts with its identifier");
    }
    else if (kind == 1)
    {
        stream << Oskan::DataFlow::GraphWriter(start);
        for (const Node* reached : Oskan::DataFlow::NodeDebugUtils::getReachableNodes(start))
            require(contains(stream.str(), "Node " + text(reached->debugId()) + "\n"),
                    "the graph dump misses a reachable node");
    }
    else
    {
        stream << Oskan::DataFlow::DotWriter(start);
        require(contains(stream.str(), text(start->debugId())), "the DOT dump misses its start node");
    }
    checkReachable(*start);
}

void FuzzGraph::process(ByteReader& bytes)
{
    controller_.setSinkNode(node(bytes));
    ++walk_;
    try
    {
        controller_.process();
    }
    catch (const std::exception& failure)
    {
        if (tracing())
            std::fprintf(stderr, "  failed: %s\n", failure.what());
        require(isExpectedFailure(failure), "process() ended with an unexpected exception");
    }
    require(controller_.controllerStatus() == Controller::eStopped, "process() left the controller running");
    checkStoredException();
}

void FuzzGraph::processAsync(ByteReader& bytes)
{
    controller_.setSinkNode(node(bytes));
    const bool cancel = bytes.flag();
    ++walk_;
    controller_.processAsync();
    if (cancel)
        controller_.cancelProcess();
    require(controller_.wait(60.0, 0.0001), "a frame did not end within a minute of polling");
    checkStoredException();
    if (cancel)
        for (const auto& slot : pool_)
            if (slot && std::count(controller_.nodesBegin(), controller_.nodesEnd(), slot.get()) != 0)
                require(!slot->isProcessing(), "a listed node kept its processing flag after a cancelled wait");
}

void FuzzGraph::flush(ByteReader&)
{
    require(controller_.flushGraph(), "flushGraph refused");
    for (auto listed = controller_.nodesBegin(); listed != controller_.nodesEnd(); ++listed)
        require(!(*listed)->isProcessing(), "a flushed node kept its processing flag");
}

void FuzzGraph::enlist(ByteReader& bytes)
{
    FuzzNode* member = node(bytes);
    const std::size_t way = bytes.below(3);
    if (way == 2)
    {
        require(controller_.removeAllNodes(), "removeAllNodes refused");
        return;
    }
    if (member == nullptr)
        return;
    if (way == 0)
    {
        require(controller_.addNode(member) && member->controller() == &controller_, "addNode");
        return;
    }
    const bool listed = std::count(controller_.nodesBegin(), controller_.nodesEnd(), member) != 0;
    require(controller_.removeNode(member) == listed, "removeNode answers whether the node was listed");
}

void FuzzGraph::setData(ByteReader& bytes)
{
    static int data = 0;
    OutputConnector* out = output(bytes);
    const std::size_t way = bytes.below(4);
    if (out == nullptr)
        return;
    if (way == 0)
        out->setDataPtr(nullptr);
    else if (way == 1)
        out->setDataPtr(&data);
    else
        out->setBoundData(way == 2 ? &data : nullptr);
    require(out->hasData() == (way == 1 || way == 2), "hasData after setting the data");
}

void FuzzGraph::setBehaviour(ByteReader& bytes)
{
    static const std::uint64_t units[] = {0, 1, 3, 1000};
    FuzzNode* owner = node(bytes);
    const std::uint8_t switches = bytes.byte();
    const std::uint64_t count = bytes.below(40);
    const std::uint64_t unit = units[bytes.below(std::size(units))];
    if (owner == nullptr)
        return;
    owner->sliced = (switches & 1) != 0;
    owner->failsInProcess = (switches & 0x0e) == 0x0e;
    owner->failsInSlice = (switches & 0x30) == 0x30;
    owner->failsForeign = (switches & 0x40) != 0;
    owner->indexCount = count;
    owner->unitsPerIndex = unit;
}

void FuzzGraph::changeSettings(ByteReader& bytes)
{
    static const std::size_t grains[] = {0, 1, 5, 4096};
    const std::uint8_t choice = bytes.byte();
    if ((choice & 1) != 0)
        controller_.setSingleThreadMode((choice & 2) != 0);
    else
        Controller::setMinimumGrainSize(grains[(choice >> 1) % std::size(grains)]);
}

void FuzzGraph::checkLinks() const
{
    std::set<const Node*> alive;
    for (const auto& slot : pool_)
        if (slot)
            alive.insert(slot.get());
    for (const Node* member : alive)
    {
        for (std::size_t i = 0; i < member->numberOfInputs(); ++i)
        {
            const OutputConnector* peer = member->input(i)->connectedOutput();
            require(peer == nullptr || (alive.count(peer->node()) != 0 && peer->connectedInput() == member->input(i)),
                    "an input's link is not returned by its output");
        }
        for (std::size_t i = 0; i < member->numberOfOutputs(); ++i)
        {
            const InputConnector* peer = member->output(i)->connectedInput();
            require(peer == nullptr ||
                        (alive.count(peer->node()) != 0 && peer->connectedOutput() == member->output(i)),
                    "an output's link is not returned by its input");
        }
    }
}

void FuzzGraph::checkIdentifiers() const
{
    std::set<std::string> identifiers;
    for (const auto& slot : pool_)
        if (slot)
            require(identifiers.insert(text(slot->debugId())).second, "two living nodes share an identifier");
}

void FuzzGraph::checkReachable(const FuzzNode& start) const
{
    const auto reached = Oskan::DataFlow::NodeDebugUtils::getReachableNodes(&start);
    require(!reached.empty() && reached.front() == &start, "the reachable nodes start elsewhere");
    const std::set<const Node*> listed(reached.begin(), reached.end());
    require(listed.size() == reached.size(), "a reachable node is listed twice");
    for (const Node* member : reached)
    {
        for (std::size_t i = 0; i < member->numberOfInputs(); ++i)
            if (const OutputConnector* peer = member->input(i)->connectedOutput())
                require(listed.count(peer->node()) != 0, "a producer of a reachable node is missing");
        for (std::size_t i = 0; i < member->numberOfOutputs(); ++i)
            if (const InputConnector* peer = member->output(i)->connectedInput())
                require(listed.count(peer->node()) != 0, "a consumer of a reachable node is missing");
    }
}

void FuzzGraph::checkStoredException() const
{
    const boost::shared_ptr<Oskan::ExceptionBase> stored = controller_.getException();
    require(!stored || isExpectedFailure(*stored), "the controller stored an unexpected exception");
}

} // namespace OskanFuzz
