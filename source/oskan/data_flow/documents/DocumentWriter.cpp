/*
 * Turns a list of nodes into the text of a graph document. The constructor settles an id for each
 * node before anything is written, because links and the sink refer to nodes by those ids. text()
 * then builds one JSON value from the node entries, the links and the sink, and turns it into text
 * last, so a refusal on the way yields no partial text. The steps in between work by position, the
 * index shared by nodes_ and ids_.
 */
#include <oskan/data_flow/documents/DocumentWriter.h>

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/documents/GraphDocument.h>
#include <oskan/data_flow/documents/NodeTypes.h>
#include <oskan/data_flow/kit/ValueText.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>
#include <oskan/data_flow/nodes/Node.h>
#include <oskan/data_flow/parameters/ParameterBase.h>

#include <ios>

namespace Oskan {
namespace DataFlow {
namespace detail {

namespace {

// Gives a parameter's value as text, whatever its type; GraphBuilder hands that text to the
// parameter's read(). A stream that goes bad throws here, so a text cut short does not reach the
// document.
String writtenText(const ParameterBase& parameter)
{
    Kit::TextOutputStream stream;
    // A stream would keep the failure of its buffer's growth to itself, as a bad state.
    stream.exceptions(std::ios_base::badbit);
    parameter.write(stream);
    return stream.str();
}

} // namespace

DocumentWriter::DocumentWriter(const NodeList& nodes, const Node* sink, const NodeTypes& types)
    : nodes_(nodes), sink_(sink), types_(types)
{
    IdSet taken;
    ids_.reserve(nodes.size());
    for (const Node* node : nodes)
    {
        // The id must be in the taken set before the next node asks for one. The size of ids_ is
        // read before the push, so it is the index that this id is about to get.
        String id = uniqueId(*node, taken);
        taken.insert(id);
        positions_.emplace(node, ids_.size());
        ids_.push_back(std::move(id));
    }
}

// The id remembered for the node, else its name; made unique with " #2", " #3", ...
String DocumentWriter::uniqueId(const Node& node, const IdSet& taken) const
{
    const NodeTypes::Entry* entry = types_.find(node);
    const String& stem = entry != nullptr && !entry->id.empty() ? entry->id : node.name();
    String id = stem;
    // Each try starts from a fresh copy of the stem, so suffixes do not pile up: with "blur" and
    // "blur #2" taken, the result is "blur #3". An empty stem is not accepted as an id and becomes
    // " #2" if that is free.
    for (std::size_t repeat = 2; id.empty() || taken.count(id) != 0; ++repeat)
    {
        char digits[24];
        id = stem;
        appendAll(id, {" #", decimalText(repeat, digits)});
    }
    return id;
}

String DocumentWriter::text() const
{
    Json document = Json::object();
    document[Field::kFormat] = GraphDocument::kFormatName;
    document[Field::kVersion] = GraphDocument::kFormatVersion;
    // This reference holds only until the next field is added: an ordered object keeps its fields
    // in a vector, which may move them as it grows. The loop must therefore finish before the
    // links are written.
    Json& nodes = document[Field::kNodes] = Json::array();
    for (std::size_t position = 0; position < nodes_.size(); ++position)
        nodes.push_back(nodeEntry(position));
    document[Field::kLinks] = links();
    document[Field::kSink] = sinkEntry();
    try
    {
        // dump() throws a type_error for a string that is not UTF-8, so names and texts are
        // checked here, once the whole document is built.
        String text = document.dump(2);
        text.push_back('\n');
        return text;
    }
    catch (const Json::type_error& error)
    {
        DocumentPlace::document().refuse("", {"a name or a text of the graph is not UTF-8: ", error.what()});
    }
}

DocumentPlace DocumentWriter::placeOf(std::size_t position) const
{
    return DocumentPlace::node(position + 1, ids_[position]);
}

Json DocumentWriter::nodeEntry(std::size_t position) const
{
    const Node& node = *nodes_[position];
    const NodeTypes::Entry* entry = types_.find(node);
    if (entry == nullptr)
        placeOf(position).refuse("", {"its registered type is not known, so it cannot be saved"});
    const NodeMetaData& type = *entry->type;
    Json written = Json::object();
    written[Field::kId] = ids_[position];
    written[Field::kClientID] = type.clientID();
    // A type without a version gets no version field; GraphBuilder reads the missing field as 0.
    if (type.hasVersion())
        written[Field::kVersion] = type.version();
    written[Field::kName] = node.name();
    written[Field::kParameters] = parametersOf(node);
    return written;
}

// A parameter whose name an earlier one of the node has is left out: a document names a parameter
// by its name, which finds the earlier one.
Json DocumentWriter::parametersOf(const Node& node) const
{
    Json parameters = Json::object();
    for (std::size_t position = 0; position < node.numberOfParameters(); ++position)
    {
        const ParameterBase& parameter = *node.parameter(position);
        const String name = parameter.name();
        if (!parameters.contains(name))
            parameters[name] = writtenText(parameter);
    }
    return parameters;
}

Json DocumentWriter::links() const
{
    Json links = Json::array();
    for (std::size_t consumer = 0; consumer < nodes_.size(); ++consumer)
        addLinksInto(links, consumer);
    return links;
}

// The links into the inputs of the node at `consumer`, in input order, from nodes of the list.
// A link that only the input knows of is no link.
void DocumentWriter::addLinksInto(Json& links, std::size_t consumer) const
{
    const Node& node = *nodes_[consumer];
    for (std::size_t index = 0; index < node.numberOfInputs(); ++index)
    {
        const InputConnector& input = *node.input(index);
        const OutputConnector* output = input.connectedOutput();
        if (output == nullptr || output->connectedInput() != &input)
            continue;
        // A producer outside the list has no id to write, so its link is left out without a
        // refusal, unlike a sink outside the list.
        const auto producer = positions_.find(output->node());
        if (producer != positions_.end())
            links.push_back(linkEntry(input, producer->second, consumer));
    }
}

Json DocumentWriter::linkEntry(const InputConnector& input, std::size_t producer, std::size_t consumer) const
{
    const OutputConnector& output = *input.connectedOutput();
    // A document names a connector by its name, so the name must lead back to this very connector.
    // If two outputs are called "out" and the lookup gives the first, a link from the second is
    // refused rather than saved as a link from the first.
    if (nodes_[producer]->output(output.name()) != &output)
        placeOf(producer).refuse("", {"its output \"", output.name(),
                                      "\" has the name of an earlier output, so a document cannot name its link"});
    if (nodes_[consumer]->input(input.name()) != &input)
        placeOf(consumer).refuse("", {"its input \"", input.name(),
                                      "\" has the name of an earlier input, so a document cannot name its link"});
    Json link = Json::object();
    link[Field::kProducer] = ids_[producer];
    link[Field::kOutput] = output.name();
    link[Field::kConsumer] = ids_[consumer];
    link[Field::kInput] = input.name();
    return link;
}

Json DocumentWriter::sinkEntry() const
{
    // The sink field is written even when there is no sink, with null as its value.
    if (sink_ == nullptr)
        return Json();
    const auto sink = positions_.find(sink_);
    if (sink == positions_.end())
        DocumentPlace::document().refuse(Field::kSink, {"the sink is not among the nodes saved"});
    return ids_[sink->second];
}

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
