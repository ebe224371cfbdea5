#include <oskan/data_flow/diagnostics/DotGraphPrinter.h>

#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/nodes/Node.h>

#include <oskan/core/AllocationSite.h>

#include <ostream>
#include <string>
#include <utility>

namespace Oskan {
namespace DataFlow {

namespace {

const char* const kReplacementCharacter = "\xEF\xBF\xBD";

// Well-formed UTF-8 sequences of two to four bytes: the range of the lead byte, the length and
// the range allowed for the second byte (the others are always 0x80..0xBF).
struct Utf8Form
{
    unsigned char firstLead, lastLead;
    std::size_t length;
    unsigned char secondLow, secondHigh;
};

const Utf8Form kUtf8Forms[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

bool inRange(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

// Length of the well-formed UTF-8 sequence that starts at `position`, or 0.
std::size_t utf8SequenceLength(const String& text, std::size_t position)
{
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (const Utf8Form& form : kUtf8Forms)
    {
        if (!inRange(byteAt(position), form.firstLead, form.lastLead))
            continue;
        if (position + form.length > text.size() || !inRange(byteAt(position + 1), form.secondLow, form.secondHigh))
            return 0;
        for (std::size_t i = 2; i < form.length; ++i)
            if (!inRange(byteAt(position + i), 0x80, 0xBF))
                return 0;
        return form.length;
    }
    return 0;
}

// The escaped form of a single-byte character, or null when it is written as it is.
const char* escapeOf(unsigned char byte)
{
    switch (byte)
    {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '&':
        return "&amp;";
    default:
        return byte < 0x20 || byte == 0x7F ? kReplacementCharacter : nullptr;
    }
}

// Writes the character at `position` and returns the number of bytes it took.
std::size_t writeCharacter(std::ostream& stream, const String& text, std::size_t position)
{
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte >= 0x80)
    {
        const std::size_t length = utf8SequenceLength(text, position);
        if (length == 0)
            stream << kReplacementCharacter;
        else
            stream.write(text.data() + position, static_cast<std::streamsize>(length));
        return length == 0 ? 1 : length;
    }
    if (const char* escape = escapeOf(byte))
        stream << escape;
    else
        stream.put(static_cast<char>(byte));
    return 1;
}

} // namespace

DotGraphPrinter::DotGraphPrinter(NodeDebugUtils::NodeList nodes)
    : nodes_(std::move(nodes)), positions_(nodes_), looseEnds_(0)
{}

void DotGraphPrinter::print(std::ostream& stream)
{
    stream << "digraph {\n  node [shape=box];\n";
    printNodes(stream);
    for (const Node* node : nodes_)
    {
        const Vertex vertex = vertexOf(node);
        printInputLinks(stream, *node, vertex);
        printOutputLinks(stream, *node, vertex);
    }
    stream << "}\n";
}

void DotGraphPrinter::writeQuoted(std::ostream& stream, const String& text)
{
    stream << '"';
    for (std::size_t position = 0; position < text.size();)
        position += writeCharacter(stream, text, position);
    stream << '"';
}

void DotGraphPrinter::printNodes(std::ostream& stream) const
{
    for (const Node* node : nodes_)
    {
        printVertex(stream << "  ", vertexOf(node)) << " [label=";
        writeQuoted(stream, node->debugId());
        stream << "];\n";
    }
}

// Every link is drawn from its input's side; an input without a producer gets a loose end.
void DotGraphPrinter::printInputLinks(std::ostream& stream, const Node& node, Vertex vertex)
{
    for (std::size_t i = 0; i < node.numberOfInputs(); ++i)
    {
        const InputConnector* input = node.input(i);
        if (input == nullptr)
            continue;
        const OutputConnector* output = input->connectedOutput();
        if (output != nullptr && output->node() != nullptr)
            printEdge(stream, vertexOf(output->node()), vertex, linkLabel(*output, *input),
                      output->connectedInput() != input);
        else
            printEdge(stream, printLooseEnd(stream), vertex, input->name(), false);
    }
}

// An output gets an edge of its own only when its consumer does not name it back (the input
// side did not draw it) or when it has no consumer (a loose end).
void DotGraphPrinter::printOutputLinks(std::ostream& stream, const Node& node, Vertex vertex)
{
    for (std::size_t i = 0; i < node.numberOfOutputs(); ++i)
    {
        const OutputConnector* output = node.output(i);
        if (output == nullptr)
            continue;
        const InputConnector* input = output->connectedInput();
        if (input == nullptr || input->node() == nullptr)
            printEdge(stream, vertex, printLooseEnd(stream), output->name(), false);
        else if (input->connectedOutput() != output)
            printEdge(stream, vertex, vertexOf(input->node()), linkLabel(*output, *input), true);
    }
}

DotGraphPrinter::Vertex DotGraphPrinter::vertexOf(const Node* node) const
{
    return Vertex{'n', positions_.find(node)};
}

DotGraphPrinter::Vertex DotGraphPrinter::printLooseEnd(std::ostream& stream)
{
    const Vertex looseEnd{'u', looseEnds_++};
    printVertex(stream << "  ", looseEnd) << " [shape=point];\n";
    return looseEnd;
}

void DotGraphPrinter::printEdge(std::ostream& stream, Vertex from, Vertex to, const String& label, bool oneSided)
{
    printVertex(printVertex(stream << "  ", from) << " -> ", to) << " [label=";
    writeQuoted(stream, label);
    stream << (oneSided ? ", style=dashed];\n" : "];\n");
}

String DotGraphPrinter::linkLabel(const OutputConnector& output, const InputConnector& input)
{
    String label;
    OSKAN_ALLOCATING(label.reserve(output.name().size() + 4 + input.name().size()));
    label.append(output.name()).append(" -> ").append(input.name());
    return label;
}

// Written through std::to_string so that the stream's number format cannot change an identifier.
std::ostream& DotGraphPrinter::printVertex(std::ostream& stream, Vertex vertex)
{
    return stream << vertex.kind << std::to_string(vertex.number);
}

} // namespace DataFlow
} // namespace Oskan
