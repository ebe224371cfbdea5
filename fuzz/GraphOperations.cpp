/*
 * Edits the fuzzer's graph: decodes arguments from the byte stream, acts on nodes, connectors and
 * copied inputs held by FuzzState, and checks the outcome with require. FuzzGraph reaches the
 * operations through its table and runs the state's wider checks after them, so the checks here
 * cover what a single edit must have changed or left alone. An empty slot or a null selection
 * turns an operation into a no-op after its bytes are read. A std::bad_alloc is left to reach
 * FuzzGraph, which decides whether it was expected.
 */
#include "GraphOperations.h"

#include "FuzzCheck.h"

#include <oskan/core/InternalException.h>
#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/diagnostics/DotWriter.h>
#include <oskan/data_flow/diagnostics/GraphWriter.h>
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <iterator>
#include <memory>
#include <new>
#include <sstream>
#include <string>

namespace OskanFuzz {
namespace GraphOperations {

using Oskan::DataFlow::InputConnector;
using Oskan::DataFlow::Node;
using Oskan::DataFlow::OutputConnector;
using Oskan::DataFlow::String;

namespace {

// Few names, so that identifiers of one name are numbered and renaming meets old names.
const char* const kNames[] = {"Blur", "Sharpen", "", "Blur [0]"};

// Copies by length, so no terminator is needed and the result stays valid when the library string
// changes; rename relies on that for the old name.
std::string text(const String& string)
{
    return std::string(string.data(), string.size());
}

bool contains(const std::string& haystack, const std::string& needle)
{
    return haystack.find(needle) != std::string::npos;
}

} // namespace

// Every argument is read before anything is made, so that a failed allocation leaves the rest
// of the input decoded as it is written (the same holds for every operation).
void create(FuzzState& state, ByteReader& bytes)
{
    std::unique_ptr<FuzzNode>& slot = state.nodeSlot(bytes);
    const char* name = kNames[bytes.below(std::size(kNames))];
    const std::size_t inputs = bytes.below(3);
    const std::size_t outputs = bytes.below(3);
    // Four entries suffice because below(3) gives at most 2 inputs and 2 outputs. Input flags come
    // first: with 1 input and 2 outputs, entry 0 is the input's and entries 1 and 2 are the
    // outputs'.
    bool floating[4] = {};
    for (std::size_t i = 0; i < inputs + outputs; ++i)
        floating[i] = bytes.flag();
    if (slot)
        return;
    // The node enters the pool before it gets connectors, so if adding one runs out of memory the
    // pool still owns the node with the connectors added so far.
    slot = state.makeNode(name);
    for (std::size_t i = 0; i < inputs; ++i)
        slot->addTypedInput(floating[i]);
    for (std::size_t i = 0; i < outputs; ++i)
        slot->addTypedOutput(floating[inputs + i]);
}

void destroy(FuzzState& state, ByteReader& bytes)
{
    std::unique_ptr<FuzzNode>& slot = state.nodeSlot(bytes);
    if (!slot)
        return;
    // No controller may keep a pointer to a destroyed node.
    state.forget(slot.get());
    slot.reset();
}

void addConnector(FuzzState& state, ByteReader& bytes)
{
    FuzzNode* owner = state.node(bytes);
    const bool isInput = bytes.flag();
    const bool floating = bytes.flag();
    if (owner == nullptr)
        return;
    if (isInput)
        owner->addTypedInput(floating);
    else
        owner->addTypedOutput(floating);
}

void link(FuzzState& state, ByteReader& bytes)
{
    InputConnector* in = state.input(bytes);
    OutputConnector* out = state.output(bytes);
    const std::size_t way = bytes.below(3);
    if (in == nullptr || out == nullptr)
        return;
    const bool compatible = in->dataType() == out->dataType();
    // Both ends are remembered because a refusal must leave earlier links intact: an input reading
    // from another output must still read from it afterwards.
    const OutputConnector* producerBefore = in->connectedOutput();
    const InputConnector* consumerBefore = out->connectedInput();
    bool linked = true;
    // connect reports a refusal by its result, Connect by an exception; both end up in linked, so
    // the checks below serve all three ways.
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
            // Only the compatibility refusal is accepted. The text is compared literally, so it
            // must match the library's wording; any other InternalException counts as a broken
            // invariant.
            require(std::string(failure.text()) == "ConnectorsAreCompatible(out, in)", "Connect failed otherwise");
            linked = false;
        }
    }
    // Equality tests both directions: accepting unequal types fails just as refusing equal ones
    // does.
    require(linked == compatible, "linking succeeded exactly for equal data types");
    if (linked)
        require(in->connectedOutput() == out && out->connectedInput() == in, "a new link names both ends");
    else
        require(in->connectedOutput() == producerBefore && out->connectedInput() == consumerBefore,
                "a refused link changed a link");
}

void unlink(FuzzState& state, ByteReader& bytes)
{
    // The way is read first because it decides whether an input, an output or a node is decoded
    // next. The default case is the value 3.
    switch (bytes.below(4))
    {
    case 0:
        if (InputConnector* in = state.input(bytes))
            in->disconnect();
        break;
    case 1:
        if (InputConnector* in = state.input(bytes))
            require(in->connect(nullptr) && in->connectedOutput() == nullptr, "connect(nullptr) unlinks");
        break;
    case 2:
        if (OutputConnector* out = state.output(bytes))
            out->disconnect();
        break;
    default:
        if (FuzzNode* owner = state.node(bytes))
        {
            owner->disconnect();
            for (std::size_t i = 0; i < owner->numberOfInputs(); ++i)
                require(owner->input(i)->connectedOutput() == nullptr, "a disconnected node keeps an input link");
            for (std::size_t i = 0; i < owner->numberOfOutputs(); ++i)
                require(owner->output(i)->connectedInput() == nullptr, "a disconnected node keeps an output link");
        }
    }
}

// Uses debugId as a probe: an InternalException from it is taken to mean that the node has no
// registry entry. Other exceptions pass through.
bool isRegistered(const Node& node)
{
    try
    {
        node.debugId();
        return true;
    }
    catch (const Oskan::InternalException&)
    {
        return false;
    }
}

// Memory that runs out after the new name was copied leaves the node out of the registry; such a
// node is destroyed, since the pool checks the identifiers of all its nodes.
void rename(FuzzState& state, ByteReader& bytes)
{
    std::unique_ptr<FuzzNode>& slot = state.nodeSlot(bytes);
    const char* name = kNames[bytes.below(std::size(kNames))];
    if (!slot)
        return;
    // Taken before setName, since the catch block needs it to tell how far the rename got. Running
    // out of memory here happens before the node is touched.
    const std::string oldName = text(slot->name());
    try
    {
        slot->setName(String(name));
    }
    catch (const std::bad_alloc&)
    {
        // The name shows where the rename stopped: with the old name the node must still be
        // registered, with the new one it must not be.
        const bool keptOldName = text(slot->name()) == oldName;
        require(isRegistered(*slot) == keptOldName, "a rename that ran out of memory left a wrong registry entry");
        if (!keptOldName)
        {
            state.forget(slot.get());
            slot.reset();
        }
        // Rethrown so that runWithFailingAllocation can confirm that an allocation was made to
        // fail and recover the state.
        throw;
    }
    require(text(slot->name()) == name, "a renamed node keeps its old name");
}

void dump(FuzzState& state, ByteReader& bytes)
{
    FuzzNode* start = state.node(bytes);
    const std::size_t kind = bytes.below(3);
    if (start == nullptr)
        return;
    std::ostringstream stream;
    const std::string header = "Node " + text(start->debugId());
    if (kind == 0)
    {
        stream << *start;
        // rfind with position 0 can only match at the start, so this is a prefix test.
        require(stream.str().rfind(header, 0) == 0, "a node's dump starts with its identifier");
    }
    else if (kind == 1)
    {
        stream << Oskan::DataFlow::GraphWriter(start);
        // The newline in the searched text ends the identifier, so a longer identifier that begins
        // with this one does not count as a match.
        for (const Node* reached : Oskan::DataFlow::NodeDebugUtils::getReachableNodes(start))
            require(contains(stream.str(), "Node " + text(reached->debugId()) + "\n"),
                    "the graph dump misses a reachable node");
    }
    else
    {
        stream << Oskan::DataFlow::DotWriter(start);
        require(contains(stream.str(), text(start->debugId())), "the DOT dump misses its start node");
    }
    state.checkReachable(*start);
}

void setData(FuzzState& state, ByteReader& bytes)
{
    // Static because a connector keeps this address after the operation returns.
    static int data = 0;
    OutputConnector* out = state.output(bytes);
    const std::size_t way = bytes.below(4);
    if (out == nullptr)
        return;
    if (way == 0)
        out->setDataPtr(nullptr);
    else if (way == 1)
        out->setDataPtr(&data);
    else
        out->setBoundData(way == 2 ? &data : nullptr);
    // The expected answer depends on the way alone, whatever the connector held before: only ways
    // 1 and 2 supply a non-null pointer.
    require(out->hasData() == (way == 1 || way == 2), "hasData after setting the data");
}

void setBehaviour(FuzzState& state, ByteReader& bytes)
{
    // With 0 units FuzzNode::processSlices does not note an incomplete range.
    static const std::uint64_t units[] = {0, 1, 3, 1000};
    FuzzNode* owner = state.node(bytes);
    const std::uint8_t switches = bytes.byte();
    const std::uint64_t count = bytes.below(40);
    const std::uint64_t unit = units[bytes.below(std::size(units))];
    if (owner == nullptr)
        return;
    owner->sliced = (switches & 1) != 0;
    // Needing several set bits makes failures rarer than plain switches. For example, 0x3f sets
    // sliced, failsInProcess and failsInSlice but not failsForeign; internalProcess then throws a
    // ParameterException before any slice runs.
    owner->failsInProcess = (switches & 0x0e) == 0x0e;
    owner->failsInSlice = (switches & 0x30) == 0x30;
    owner->failsForeign = (switches & 0x40) != 0;
    owner->indexCount = count;
    owner->unitsPerIndex = unit;
}

void setHostBehaviour(FuzzState& state, ByteReader& bytes)
{
    FuzzNode* owner = state.node(bytes);
    const std::uint8_t switches = bytes.byte();
    if (owner == nullptr)
        return;
    // Each switch is assigned, not added: 5 sets held and waitsInOwnFrame and clears failsInFlush,
    // and 0 clears all three.
    owner->held = (switches & 1) != 0;
    owner->failsInFlush = (switches & 2) != 0;
    owner->waitsInOwnFrame = (switches & 4) != 0;
}

void copyInput(FuzzState& state, ByteReader& bytes)
{
    FuzzNode* owner = state.node(bytes);
    const std::size_t index = bytes.byte();
    // A node without inputs must be turned away here, because the index is reduced modulo their
    // number; with 2 inputs, index 7 picks input 1.
    if (owner == nullptr || owner->numberOfInputs() == 0 || state.copies().size() == FuzzState::kCopies)
        return;
    const InputConnector* original = owner->input(index % owner->numberOfInputs());
    state.copies().push_back(owner->copyOfInput(index % owner->numberOfInputs()));
    const InputConnector& copy = *state.copies().back();
    require(copy.connectedOutput() == original->connectedOutput() && copy.node() == owner,
            "a copy of an input reads from another output or belongs to another node");
    // The copy's link is one-sided: it names the output, while the output must go on naming the
    // original as its consumer.
    require(original->connectedOutput() == nullptr || original->connectedOutput()->connectedInput() == original,
            "copying an input changed its output's link");
}

void dropCopy(FuzzState& state, ByteReader& bytes)
{
    auto& copies = state.copies();
    // Read even when there are no copies, so the bytes that follow decode the same either way; the
    // modulo runs only on a non-empty list.
    const std::size_t index = bytes.byte();
    if (!copies.empty())
        copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(index % copies.size()));
}

} // namespace GraphOperations
} // namespace OskanFuzz
