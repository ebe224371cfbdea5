/*
 * Implements small int and text nodes for graph document tests and enters them in a librarian's
 * catalogue. Each catalogue entry pairs a creation function with a metadata record. Node
 * constructors attach their own member parameters and connectors, and processing reads those
 * members and publishes the results. A shared counter follows every node's construction and
 * destruction, so tests can compare counts before and after.
 */
#include "support/DocumentTestTypes.h"

#include <oskan/core/Allocation.h>

#include <cmath>
#include <stdexcept>

namespace OskanTest {
namespace DocumentTypes {

namespace {

using Oskan::DataFlow::NodeLibrarian;
using Oskan::DataFlow::NodeTargetType;

const char* const kVendor = "Oskan test vendor of graph documents";
// A plain int without a lock, so test nodes must not be created or destroyed on two threads at
// once.
int gLiveNodes = 0;

// Ignores the requested target: the same heap-allocated node is returned for each one.
template <class NodeClass>
Node* createNode(NodeTargetType)
{
    return new NodeClass();
}

template <class NodeClass>
void add(NodeLibrarian& librarian, const char* name, unsigned version, const char* clientID)
{
    librarian.add(&createNode<NodeClass>, OSKAN_NEW NodeMetaData(name, "documents", kVendor, version, "", clientID));
}

} // namespace

void registerAll(NodeLibrarian& librarian)
{
    add<NumberSource>(librarian, "NumberSource", 1, kSource);
    add<Scale>(librarian, "Scale", 1, kScale);
    // Shares name and client id with the entry above; only the version tells them apart.
    add<ScaleWithOffset>(librarian, "Scale", 2, kScale);
    add<TextSource>(librarian, "TextSource", 1, kText);
    add<Sum>(librarian, "Sum", 3, kSum);
    add<NumberSink>(librarian, "NumberSink", 1, kSink);
}

// Searches the singleton librarian, whichever one registerAll was given. Both id and version must
// match: "test.scale" with version 3 throws.
const NodeMetaData& record(const char* clientID, unsigned version)
{
    NodeLibrarian& librarian = *NodeLibrarian::Instance();
    for (auto found = librarian.begin(); found != librarian.end(); ++found)
        if ((*found)->clientID() == clientID && (*found)->version() == version)
            return **found;
    throw std::logic_error("no test type of that client id and version is registered");
}

int liveNodes()
{
    return gLiveNodes;
}

CountedNode::CountedNode(const String& name) : Node(name)
{
    ++gLiveNodes;
}

CountedNode::~CountedNode()
{
    --gLiveNodes;
}

NumberSource::NumberSource()
    : CountedNode("numbers"),
      start("start", "the number published", 1, Kit::atLeast(0)),
      label("label", "a text that changes nothing", ""),
      value("value", this),
      copy("copy", this)
{
    registerParameter(&start);
    registerParameter(&label);
    addOutput(&value);
    addOutput(&copy);
}

void NumberSource::internalProcess()
{
    value.publish(start.value());
    copy.publish(start.value());
}

Scale::Scale()
    : CountedNode("scale"),
      factor("factor", "what the input is multiplied by", 2.0, Kit::greaterThan(0.0)),
      source("source", this),
      result("result", this)
{
    registerParameter(&factor);
    addInput(&source);
    addOutput(&result);
}

void Scale::internalProcess()
{
    // Rounding comes before the offset, with halves going away from zero: source 3, factor 0.5 and
    // offset 4 give 1.5, then 2, then 6.
    result.publish(static_cast<int>(std::lround(source.value() * factor.value())) + offsetOf());
}

// The Scale constructor runs first, so "factor" is registered before "offset".
ScaleWithOffset::ScaleWithOffset() : offset("offset", "added after the scaling", 0)
{
    registerParameter(&offset);
}

TextSource::TextSource() : CountedNode("text"), text("text", "the text published", ""), value("value", this)
{
    registerParameter(&text);
    addOutput(&value);
}

Sum::Sum()
    : CountedNode("sum"),
      mode("mode", "what is done with the inputs", SumMode::add,
           {{SumMode::add, "add"}, {SumMode::subtract, "subtract"}}),
      a("a", this),
      b("b", this),
      sum("sum", this)
{
    registerParameter(&mode);
    addInput(&a);
    addInput(&b);
    addOutput(&sum);
}

void Sum::internalProcess()
{
    sum.publish(mode.value() == SumMode::add ? a.value() + b.value() : a.value() - b.value());
}

NumberSink::NumberSink() : CountedNode("sink"), value("value", this)
{
    addInput(&value);
}

} // namespace DocumentTypes
} // namespace OskanTest
