/*
 * Turns a document's link entries into checked connector pairs and joins nothing until all of them
 * have passed. Each add resolves names to node positions and connectors, claims both connectors
 * and appends to links_; refuseCycles then works on the positions alone, and connectAll is the
 * step that changes the nodes. Call add for every entry, then refuseCycles, then connectAll, so
 * that a refusal leaves the nodes as they were. A refusal leaves by exception, which is why the
 * code after a check relies on it without testing again.
 */
#include <oskan/data_flow/documents/LinkPlan.h>

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/documents/ObjectReader.h>
#include <oskan/data_flow/nodes/Node.h>

#include <oskan/core/AllocationSite.h>

#include <algorithm>

namespace Oskan {
namespace DataFlow {
namespace detail {

namespace {

// The first connector, in index order, of that name, as Node::input(name) and Node::output(name)
// find it, without making a String of the name. `at` gives the connector at an index.
template <class At>
auto firstNamed(std::size_t count, At at, std::string_view name) -> decltype(at(0))
{
    for (std::size_t index = 0; index < count; ++index)
        if (at(index)->name() == name)
            return at(index);
    return nullptr;
}

} // namespace

LinkPlan::LinkPlan(const NodeList& nodes, const IdList& ids, const IdMap& positions)
    : nodes_(nodes), ids_(ids), positions_(positions)
{}

void LinkPlan::add(const Json& entry, std::size_t position)
{
    const ObjectReader reader(entry, DocumentPlace::link(position), "", "a link");
    reader.refuseOtherFields({Field::kProducer, Field::kOutput, Field::kConsumer, Field::kInput});
    const DocumentPlace& place = reader.place();
    // Both ids are resolved before any connector is looked up, so the positions can index nodes_
    // and ids_ unchecked below.
    const std::size_t producer = nodeOf(place, Field::kProducer, reader.text(Field::kProducer));
    const std::size_t consumer = nodeOf(place, Field::kConsumer, reader.text(Field::kConsumer));
    const std::string_view outputName = reader.text(Field::kOutput);
    const std::string_view inputName = reader.text(Field::kInput);
    Node& producerNode = *nodes_[producer];
    OutputConnector* output = firstNamed(
        producerNode.numberOfOutputs(), [&](std::size_t index) { return producerNode.output(index); }, outputName);
    if (output == nullptr)
        place.refuse(Field::kOutput, {"node \"", ids_[producer], "\" has no output \"", outputName, "\""});
    Node& consumerNode = *nodes_[consumer];
    InputConnector* input = firstNamed(
        consumerNode.numberOfInputs(), [&](std::size_t index) { return consumerNode.input(index); }, inputName);
    if (input == nullptr)
        place.refuse(Field::kInput, {"node \"", ids_[consumer], "\" has no input \"", inputName, "\""});
    // Both lookups have succeeded by now, so the references are valid. A claim is not taken back
    // when the next check refuses the link.
    takeOnce(*output, place, Field::kOutput, producer);
    takeOnce(*input, place, Field::kInput, consumer);
    if (!ConnectorsAreCompatible(*output, *input))
        place.refuse(Field::kInput, {"input \"", inputName, "\" of node \"", ids_[consumer],
                                     "\" takes another data type than output \"", outputName, "\" of node \"",
                                     ids_[producer], "\" carries"});
    OSKAN_ALLOCATING(links_.push_back(Link{producer, consumer, output, input}));
}

std::size_t LinkPlan::nodeOf(const DocumentPlace& place, const char* field, std::string_view id) const
{
    // The map is keyed by views, so the id is looked up without making a String.
    const auto found = positions_.find(id);
    if (found == positions_.end())
        place.refuse(field, {"no node has the id \"", id, "\""});
    return found->second;
}

// `field` is the connector's kind, "output" or "input".
void LinkPlan::takeOnce(const Connector& connector, const DocumentPlace& place, const char* field, std::size_t node)
{
    // Inserting reports false for an address already in the set. Outputs and inputs share the one
    // set through their common base.
    if (!OSKAN_ALLOCATING(linked_.insert(&connector)).second)
        place.refuse(field, {field, " \"", connector.name(), "\" of node \"", ids_[node],
                             "\" is linked twice, but takes one link"});
}

// Takes the nodes whose producers are all taken until none is left (no cycle) or none can be.
void LinkPlan::refuseCycles() const
{
    // A sorted copy brings the links of one producer together for the binary search below, while
    // links_ keeps document order for connectAll.
    LinkList byProducer(OSKAN_ALLOCATING(links_));
    std::sort(byProducer.begin(), byProducer.end(),
              [](const Link& a, const Link& b) { return a.producer < b.producer; });
    // Counts links, not distinct producers: two links from node 0 to node 1 give node 1 a count of
    // 2, and taking node 0 lowers it twice.
    CountList pendingProducers(OSKAN_ALLOCATING(CountList(nodes_.size(), 0)));
    for (const Link& link : links_)
        ++pendingProducers[link.consumer];
    CountList ready;
    // A node enters the list at most once, when its count is or becomes 0, so this one reservation
    // covers every push_back below.
    OSKAN_ALLOCATING(ready.reserve(nodes_.size()));
    for (std::size_t node = 0; node < nodes_.size(); ++node)
        if (pendingProducers[node] == 0)
            ready.push_back(node);
    std::size_t taken = 0;
    for (; !ready.empty(); ++taken)
    {
        const std::size_t producer = ready.back();
        ready.pop_back();
        // A producer without outgoing links gets an empty range, and the inner loop does nothing.
        const auto first = std::lower_bound(byProducer.begin(), byProducer.end(), producer,
                                            [](const Link& link, std::size_t node) { return link.producer < node; });
        for (auto link = first; link != byProducer.end() && link->producer == producer; ++link)
            if (--pendingProducers[link->consumer] == 0)
                ready.push_back(link->consumer);
    }
    // With links 0->1, 1->2 and 2->1 the counts start as 0, 2, 1. Taking node 0 leaves 0, 1, 1
    // with nothing ready, so only 1 of 3 nodes is taken.
    if (taken == nodes_.size())
        return;
    const std::size_t onCycle = nodeOnCycle(pendingProducers);
    // Positions count from 0 here, but from 1 in a place.
    DocumentPlace::node(onCycle + 1, ids_[onCycle])
        .refuse(Field::kLinks, {"the links make a cycle: the node is its own producer, directly or through others"});
}

// A node left untaken has an untaken producer; going from producer to producer as many steps as
// there are nodes ends on a cycle.
std::size_t LinkPlan::nodeOnCycle(const CountList& pendingProducers) const
{
    // Needs at least one count other than 0, which refuseCycles ensures by returning early when
    // every node was taken; otherwise the index would be past the end.
    std::size_t node = std::find_if(pendingProducers.begin(), pendingProducers.end(),
                                    [](std::size_t pending) { return pending != 0; }) -
                       pendingProducers.begin();
    // The start may merely lie downstream of a cycle. With 1->2, 2->1 and 2->0 it is node 0, and
    // three steps lead to 2, 1 and 2, which is on the cycle.
    for (std::size_t step = 0; step < nodes_.size(); ++step)
    {
        // The search cannot fail: a count above 0 means that a link from an untaken producer still
        // leads here. Taken producers are passed over, as they lead away from the cycle.
        const auto into = std::find_if(links_.begin(), links_.end(), [&](const Link& link) {
            return link.consumer == node && pendingProducers[link.producer] != 0;
        });
        node = into->producer;
    }
    return node;
}

void LinkPlan::connectAll() const
{
    for (const Link& link : links_)
        Connect(*link.input, *link.output);
}

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
