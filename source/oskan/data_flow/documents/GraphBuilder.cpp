/*
 * Builds live nodes from a parsed graph document and gives them to a controller. build() checks
 * the format, makes the nodes, links them and hands them over, and each step relies on the ones
 * before it. The nodes collect in graph_, while positions_ maps each id to its index from 0, by
 * which the sink finds its node. The controller is touched only in the last step, so an earlier
 * refusal has nothing to undo there. A refusal is an exception that ends the whole build.
 */
#include <oskan/data_flow/documents/GraphBuilder.h>

#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/documents/DocumentPlace.h>
#include <oskan/data_flow/documents/GraphDocument.h>
#include <oskan/data_flow/documents/ObjectReader.h>
#include <oskan/data_flow/documents/TypeChoice.h>
#include <oskan/data_flow/kit/RefusingParameter.h>
#include <oskan/data_flow/kit/ValueText.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>
#include <oskan/data_flow/nodes/Node.h>
#include <oskan/data_flow/parameters/ParameterBase.h>

#include <oskan/core/AllocationSite.h>

#include <cstdint>
#include <limits>

namespace Oskan {
namespace DataFlow {
namespace detail {

namespace {

// A request for the identity of `type` with its version given, also when `type` has none.
NodeMetaData exactRequest(const NodeMetaData& type)
{
    return NodeMetaData(type.name(), type.nameSpace(), type.vendor(), type.version(), String(), String());
}

void checkFormat(const ObjectReader& top)
{
    const DocumentPlace& place = top.place();
    if (top.text(Field::kFormat) != GraphDocument::kFormatName)
        place.refuse(Field::kFormat, {"not a graph document: the format must be \"", GraphDocument::kFormatName, "\""});
    const std::optional<std::uint64_t> version =
        top.optionalNumber(Field::kVersion, std::numeric_limits<std::uint32_t>::max());
    // With kFormatVersion at 1, a missing version, version 2 (newer) and version 0 each get their
    // own reason, and only 1 passes.
    if (!version)
        place.refuse(Field::kVersion, {"is missing"});
    // Both numbers can appear in one message, so each needs its own buffer; with a shared one,
    // both views would show the number written last.
    char digits[24];
    char newest[24];
    if (*version > GraphDocument::kFormatVersion)
        place.refuse(Field::kVersion,
                     {"the document has format version ", decimalText(*version, digits),
                      ", newer than this library reads (", decimalText(GraphDocument::kFormatVersion, newest), ")"});
    if (*version == 0)
        place.refuse(Field::kVersion, {"format version 0 does not exist: versions start at 1"});
}

// Why `parameter` refused `text`: the kit's reason when it gives one.
void refuseText(const ParameterBase& parameter, std::string_view text, const DocumentPlace& place,
                std::string_view field)
{
    // The cast gives null for a parameter that is not a RefusingParameter, which then gets the
    // general reason. Either way this function throws and does not return to setParameter().
    const auto* refusing = dynamic_cast<const Kit::RefusingParameter*>(&parameter);
    if (refusing != nullptr && !refusing->refusal().empty())
        place.refuse(field, {refusing->refusal()});
    place.refuse(field, {"the parameter refuses the text \"", text, "\""});
}

} // namespace

GraphBuilder::GraphBuilder(NodeLibrarian& librarian, NodeTargetType target) : librarian_(librarian), target_(target) {}

LoadedGraph GraphBuilder::build(const Json& document, Controller& controller)
{
    const ObjectReader top(document, DocumentPlace::document(), "", "a graph document");
    // The format first: a newer version may have fields that this one does not know.
    checkFormat(top);
    top.refuseOtherFields({Field::kFormat, Field::kVersion, Field::kNodes, Field::kLinks, Field::kSink});
    readNodes(top.array(Field::kNodes));
    readLinks(top.array(Field::kLinks));
    handOver(controller, top.optionalText(Field::kSink));
    // graph_ is a member, so returning it without the explicit move would not move it. The builder
    // is spent afterwards.
    return std::move(graph_);
}

void GraphBuilder::readNodes(const Json& nodes)
{
    OSKAN_ALLOCATING(ids_.reserve(nodes.size()));
    for (std::size_t position = 0; position < nodes.size(); ++position)
        makeNode(nodes[position], position + 1);
}

void GraphBuilder::makeNode(const Json& entry, std::size_t position)
{
    ObjectReader reader(entry, DocumentPlace::node(position, ""), "", "a node");
    const std::string_view id = readId(reader);
    reader.refuseOtherFields({Field::kId, Field::kClientID, Field::kVersion, Field::kName, Field::kParameters});
    const std::uint32_t version = static_cast<std::uint32_t>(
        reader.optionalNumber(Field::kVersion, std::numeric_limits<std::uint32_t>::max()).value_or(0));
    const TypeChoice choice(librarian_, reader.text(Field::kClientID), version);
    const NodeMetaData& type = choice.choose(reader.place());
    std::unique_ptr<Node> made = create(type, reader.place());
    const std::optional<std::string_view> name = reader.optionalText(Field::kName);
    // Without a name in the document, the node keeps the one it was made with.
    if (name && made->name() != *name)
        made->setName(OSKAN_ALLOCATING(String(*name)));
    // The reference is taken before the move empties the pointer. The node is adopted before its
    // parameters are set, so that graph_ already owns it if one is refused. Each entry must add
    // one id and one node, in the same order, because handOver() uses an id's position as an index
    // into graph_.nodes_.
    Node& node = *made;
    graph_.adopt(std::move(made), type, OSKAN_ALLOCATING(String(id)));
    if (choice.substituted())
    {
        String note;
        appendAll(note, {"node \"", id, "\": ", choice.note()});
        graph_.addNote(note);
    }
    if (const Json* parameters = reader.optionalObject(Field::kParameters))
        setParameters(node, *parameters, reader.place());
}

// The node's id: a text that no earlier node has. Refusals name the node by it from now on.
std::string_view GraphBuilder::readId(ObjectReader& reader)
{
    const std::string_view id = reader.text(Field::kId);
    if (id.empty())
        reader.place().refuse(Field::kId, {"must not be empty"});
    // Stored positions count from 0 and messages from 1: if the third entry repeats the first
    // one's id, the refusal is for node 3 and says that the id is taken by node 1. The reader is
    // named only after this check, since the shared id could not tell the two nodes apart.
    const auto taken = positions_.find(id);
    if (taken != positions_.end())
    {
        char digits[24];
        reader.place().refuse(Field::kId,
                              {"the id \"", id, "\" is taken by node ", decimalText(taken->second + 1, digits)});
    }
    OSKAN_ALLOCATING(positions_.emplace(id, ids_.size()));
    ids_.push_back(id);
    reader.nameAs(id);
    return id;
}

// A node of exactly `type`: a record without a version asks the librarian for the newest version
// of its identity, so the request names version 0, which only that record has.
std::unique_ptr<Node> GraphBuilder::create(const NodeMetaData& type, const DocumentPlace& place) const
{
    const NodeMetaData request = exactRequest(type);
    std::unique_ptr<Node> node(librarian_.createNodeByMetadata(&request, target_));
    // Stops a null node here, because makeNode() uses the result without testing it.
    if (node == nullptr)
        place.refuse(Field::kClientID, {"the factory of \"", type.clientID(), "\" made no node"});
    return node;
}

void GraphBuilder::setParameters(Node& node, const Json& parameters, const DocumentPlace& place) const
{
    for (const auto& item : parameters.items())
    {
        String field;
        appendAll(field, {Field::kParameters, ".", item.key()});
        ParameterBase* parameter = node.parameter(item.key());
        if (parameter == nullptr)
            place.refuse(field, {"the node has no parameter \"", item.key(), "\""});
        // The number 3 is refused where the text "3" is accepted. The test must come before
        // get_ref(), which throws a JSON exception instead of a refusal when the value is not a
        // string.
        if (!item.value().is_string())
            place.refuse(field, {"must be a text"});
        setParameter(*parameter, item.value().get_ref<const String&>(), place, field);
    }
}

void GraphBuilder::setParameter(ParameterBase& parameter, std::string_view text, const DocumentPlace& place,
                                std::string_view field) const
{
    // Each text gets a new stream, so no error state or unread rest of an earlier text carries
    // over.
    Kit::TextInputStream stream;
    OSKAN_ALLOCATING(stream.str(String(text)));
    if (!parameter.read(stream))
        refuseText(parameter, text, place, field);
}

void GraphBuilder::readLinks(const Json& links)
{
    // The plan takes in every link before it looks for cycles, since a cycle can be closed by the
    // last link, and connecting comes only after that check.
    LinkPlan plan(graph_.nodes_, ids_, positions_);
    for (std::size_t position = 0; position < links.size(); ++position)
        plan.add(links[position], position + 1);
    plan.refuseCycles();
    plan.connectAll();
}

// Every node goes to the controller, or none: a refusal takes back those handed over.
void GraphBuilder::handOver(Controller& controller, std::optional<std::string_view> sink)
{
    Node* sinkNode = nullptr;
    if (sink)
    {
        // The sink's id is resolved before the first addNode(), so an unknown id is refused while
        // the controller still has none of these nodes.
        const auto found = positions_.find(*sink);
        if (found == positions_.end())
            DocumentPlace::document().refuse(Field::kSink, {"no node has the id \"", *sink, "\""});
        sinkNode = graph_.nodes_[found->second];
    }
    // Counts the nodes the controller has accepted, and stands outside the try block so that the
    // handler can read it. If the node at index 2 is refused, the count is still 2, so nodes 0 and
    // 1 are removed and the same exception goes on to the caller.
    std::size_t handed = 0;
    try
    {
        for (; handed < graph_.nodes_.size(); ++handed)
            if (!controller.addNode(graph_.nodes_[handed]))
                DocumentPlace::document().refuse("", {"the controller takes no nodes while it runs"});
    }
    catch (...)
    {
        for (std::size_t node = 0; node < handed; ++node)
            controller.removeNode(graph_.nodes_[node]);
        throw;
    }
    // A document without a sink leaves the controller's sink alone, while the loaded graph is
    // given a null sink.
    if (sinkNode != nullptr)
        controller.setSinkNode(sinkNode);
    graph_.setSink(sinkNode);
}

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
