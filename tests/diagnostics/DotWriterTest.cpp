// The GraphViz picture of a graph: its vertices and edges, and graphviz accepting any name.

#include "TestGraph.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/diagnostics/DotWriter.h>
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace OskanTest {
namespace {

using Oskan::DataFlow::DotWriter;
using Oskan::DataFlow::Node;
namespace NodeDebugUtils = Oskan::DataFlow::NodeDebugUtils;

using DotWriterTest = LibraryTest;

std::string dotOf(const Node* start)
{
    std::ostringstream text;
    NodeDebugUtils::writeDot(text, start);
    return text.str();
}

// An edge as the names of its ends' nodes (a loose end is "*"), its label and whether it is
// dashed.
using Edge = std::tuple<std::string, std::string, std::string, bool>;

// Reads back the vertices and edges of a picture whose names need no escaping.
std::set<Edge> edgesOf(const std::string& dot)
{
    // A vertex label is the node's name and a number in brackets. The number stays outside the
    // capture, so a line with the label "A [0]" yields just A and the expected edges can be
    // written with names alone.
    const std::regex vertexLine(R"re(  (n\d+) \[label="([^"]*) \[\d+\]"\];)re");
    const std::regex looseEndLine(R"re(  (u\d+) \[shape=point\];)re");
    const std::regex edgeLine(R"re(  (\w+) -> (\w+) \[label="([^"]*)"(, style=dashed)?\];)re");
    std::map<std::string, std::string> labels;
    std::set<Edge> edges;
    std::istringstream lines(dot);
    std::string line;
    std::smatch match;
    // The patterns must match a line as a whole, so a line of an unforeseen form ends in the last
    // branch and is reported. The at() calls throw for an unknown vertex, which means that
    // vertices have to be written before the edges that use them.
    while (std::getline(lines, line))
    {
        if (std::regex_match(line, match, vertexLine))
            labels[match[1]] = match[2];
        else if (std::regex_match(line, match, looseEndLine))
            labels[match[1]] = "*";
        else if (std::regex_match(line, match, edgeLine))
            edges.emplace(labels.at(match[1]), labels.at(match[2]), match[3], match[4].matched);
        else
            EXPECT_TRUE(line == "digraph {" || line == "  node [shape=box];" || line == "}") << line;
    }
    return edges;
}

// A graph, the name of the node the drawing starts from, and the edges expected whichever node
// that is.
struct PictureCase
{
    const char* title;
    GraphSpec graph;
    const char* start;
    std::set<Edge> edges;
};

TEST_F(DotWriterTest, DotShowsEveryLinkAndEveryConnectorWithoutAPeer)
{
    // Both drawings start at the second node. In the chain, B is downstream of A, so A and its
    // spare output appear only if links are followed backwards as well. In the other case the five
    // links have distinct labels, so none can hide behind another between the same pair.
    const PictureCase cases[] = {
        {"chain with loose ends",
         {{{"A", {}, {"image", "spare"}}, {"B", {"source", "mask"}, {"result"}}}, {{"A", 0, "B", 0}}},
         "B",
         {{"A", "B", "image -> source", false},
          {"A", "*", "spare", false},
          {"*", "B", "mask", false},
          {"B", "*", "result", false}}},
        {"self link and two links each way between one pair",
         {{{"S", {"back", "x", "y"}, {"loop", "p", "q"}}, {"T", {"p", "q"}, {"x", "y"}}},
          {{"S", 0, "S", 0}, {"S", 1, "T", 0}, {"S", 2, "T", 1}, {"T", 0, "S", 1}, {"T", 1, "S", 2}}},
         "T",
         {{"S", "S", "loop -> back", false},
          {"S", "T", "p -> p", false},
          {"S", "T", "q -> q", false},
          {"T", "S", "x -> x", false},
          {"T", "S", "y -> y", false}}},
    };
    for (const PictureCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        const TestGraph graph(c.graph);
        const std::string dot = dotOf(&graph[c.start]);
        EXPECT_EQ(edgesOf(dot), c.edges) << dot;
        // Loose nodes or wrong numbers would escape the edge comparison, which looks at names
        // only; here the full debugId has to be a vertex label.
        for (std::size_t i = 0; i < graph.size(); ++i)
            EXPECT_NE(dot.find("[label=\"" + toStd(graph.at(i).debugId()) + "\"];\n"), std::string::npos);
    }
}

// C's input reads from A's output, which names B's input; C's output names B's input, which
// reads from A. Each one-sided link is drawn once, dashed.
TEST_F(DotWriterTest, DotDashesLinksThatOneSideDoesNotKnow)
{
    const TestGraph graph({{{"A", {}, {"out"}}, {"B", {"in"}, {}}, {"C", {"in"}, {"out"}}}, {{"A", 0, "B", 0}}});
    // Sets one side only: A's output goes on naming B's input, so the solid link from A to B has
    // to survive beside the dashed ones.
    graph["C"].in(0).connectWith(&graph["A"].out(0));
    graph["C"].out(0).connectWith(&graph["B"].in(0));
    const std::set<Edge> expected = {
        {"A", "B", "out -> in", false}, {"A", "C", "out -> in", true}, {"C", "B", "out -> in", true}};
    EXPECT_EQ(edgesOf(dotOf(&graph["C"])), expected);
}

TEST_F(DotWriterTest, DotWriterInsertionWritesThePictureAndChains)
{
    const TestGraph graph({{{"A", 0, 1}, {"B", 1, 0}}, {{"A", 0, "B", 0}}});
    std::ostringstream text;
    text << DotWriter(&graph["B"]) << "end";
    EXPECT_EQ(text.str(), dotOf(&graph["B"]) + "end");
    EXPECT_EQ(DotWriter(&graph["A"]).pNode(), &graph["A"]);

    // Without a start node the result is still a complete digraph, only without vertices; edgesOf
    // also checks its remaining lines.
    const std::string empty = dotOf(nullptr);
    EXPECT_TRUE(edgesOf(empty).empty());
    EXPECT_EQ(empty.find("label"), std::string::npos) << empty;
}

// ---- graphviz ------------------------------------------------------------------------------

bool dotIsInstalled()
{
    // The shell's exit status is zero only if it finds the program.
    return std::system("command -v dot > /dev/null 2>&1") == 0;
}

// A file that cannot be opened reads as an empty string, which is what renderSvg gets for the SVG
// when dot wrote none.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Appends a code point as UTF-8: the first byte holds the highest bits and the following ones six
// bits each. For 0xFC the second branch gives 0xC0 | 3 = 0xC3 and 0x80 | 0x3C = 0xBC. Shifts bind
// tighter than & and |, so the expressions need no more parentheses.
void appendUtf8(std::string& text, unsigned long codePoint)
{
    if (codePoint < 0x80)
        text += static_cast<char>(codePoint);
    else if (codePoint < 0x800)
        text += {static_cast<char>(0xC0 | codePoint >> 6), static_cast<char>(0x80 | (codePoint & 0x3F))};
    else if (codePoint < 0x10000)
        text += {static_cast<char>(0xE0 | codePoint >> 12), static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)),
                 static_cast<char>(0x80 | (codePoint & 0x3F))};
    else
        text += {static_cast<char>(0xF0 | codePoint >> 18), static_cast<char>(0x80 | (codePoint >> 12 & 0x3F)),
                 static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)), static_cast<char>(0x80 | (codePoint & 0x3F))};
}

// The error output is kept apart from the exit status, because dot can print warnings and still
// succeed.
struct Rendering
{
    bool succeeded;
    std::string svg;
    std::string errors;
};

Rendering renderSvg(const std::string& dot)
{
    // The process number keeps test processes that run at the same time from sharing files.
    const std::string base = ::testing::TempDir() + "oskan_dot_" + std::to_string(getpid());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before dot reads it.
    std::ofstream(base + ".dot", std::ios::binary) << dot;
    const std::string command = "dot -Tsvg '" + base + ".dot' -o '" + base + ".svg' 2> '" + base + ".err'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, hence the macros. The output files are
    // read here because the loop below removes them.
    const Rendering rendering{WIFEXITED(status) && WEXITSTATUS(status) == 0, readFile(base + ".svg"),
                              readFile(base + ".err")};
    for (const char* suffix : {".dot", ".svg", ".err"})
        std::remove((base + suffix).c_str());
    return rendering;
}

// The text of an SVG element with its entities decoded; graphviz's no-break spaces (which it
// writes for runs of blanks) count as blanks.
std::string decodeSvgText(const std::string& text)
{
    const std::map<std::string, char> named = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    std::string decoded;
    // No increment in the header: a plain character advances i by one, an entity moves it past its
    // semicolon.
    for (std::size_t i = 0; i < text.size();)
    {
        // An ampersand with no semicolon after it is no entity and is copied as it stands.
        const std::size_t end = text[i] == '&' ? text.find(';', i) : std::string::npos;
        if (end == std::string::npos)
        {
            decoded += text[i++];
            continue;
        }
        const std::string entity = text.substr(i + 1, end - i - 1);
        i = end + 1;
        if (entity[0] != '#')
            decoded += named.at(entity);
        else
        {
            // Numeric entities come in two forms: "#xFC" is read as hexadecimal from its third
            // character, "#252" as decimal from its second, and both give 252.
            const unsigned long codePoint =
                entity[1] == 'x' ? std::stoul(entity.substr(2), nullptr, 16) : std::stoul(entity.substr(1));
            appendUtf8(decoded, codePoint == 0xA0 ? ' ' : codePoint);
        }
    }
    return decoded;
}

// A multiset, because the same text may be shown several times and the number of times has to
// agree as well.
std::multiset<std::string> svgTexts(const std::string& svg)
{
    const std::regex textElement("<text[^>]*>([^<]*)</text>");
    std::multiset<std::string> texts;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), textElement); it != std::sregex_iterator(); ++it)
        texts.insert(decodeSvgText((*it)[1]));
    return texts;
}

// The lines graphviz shows for a label.
std::vector<std::string> linesOf(const std::string& label)
{
    // An empty label gives no lines at all, and "two\nlines" gives two, which graphviz shows as
    // separate text elements.
    std::vector<std::string> lines;
    std::istringstream text(label);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

struct NameCase
{
    // The parameter is copied twice and not moved: moving it into the first member would leave
    // nothing dependable for the second.
    NameCase(std::string name) : name(name), shown(name) {}
    NameCase(std::string name, std::string shown) : name(std::move(name)), shown(std::move(shown)) {}

    std::string name;
    // How the name shows in the picture.
    std::string shown;
};

using namespace std::string_literals;

// Expected once for each byte that cannot be shown, not once for each broken sequence: the two
// bytes of the cut character give two of them, and a tab or a nul gives one.
const std::string kReplacement = "\xEF\xBF\xBD";

// The name with a nul inside is an s literal, since a string made from a plain pointer would end
// there. When adding names, remember that a hex escape takes in any hex digits that follow it.
const NameCase kNames[] = {
    {"say \"hi\""},
    {"back\\slash\\"},
    {"\\N \\G \\l"},
    {"two\nlines"},
    {"{braces} [brackets] <angles> ;semi=colon, 'single' -> arrow"},
    {"a & b &amp; c"},
    {"Gr\xC3\xBCn \xE7\x94\xBB\xE5\x83\x8F \xF0\x9F\x98\x80"},
    {"bad \xFF\xFE and cut \xE2\x82", "bad " + kReplacement + kReplacement + " and cut " + kReplacement + kReplacement},
    {"tab\there\x01 nul\0!"s, "tab" + kReplacement + "here" + kReplacement + " nul" + kReplacement + "!"},
    {""},
};

// Every name is a node's name and the name of its input and output; the nodes form a chain, so
// that each link's label joins two names, and the ends of the chain are loose.
TEST_F(DotWriterTest, GraphvizAcceptsAnyNameAndShowsItAsItIs)
{
    if (!dotIsInstalled())
        GTEST_SKIP() << "graphviz's dot is not installed";
    TestGraph graph;
    std::multiset<std::string> expected;
    const std::size_t count = std::size(kNames);
    for (std::size_t i = 0; i < count; ++i)
    {
        const NameCase& c = kNames[i];
        graph.add({c.name, {c.name}, {c.name}});
        if (i > 0)
            Oskan::DataFlow::Connect(graph.at(i - 1).out(0), graph.at(i).in(0));
        // The first node's input has no peer, so its edge carries the input's name alone; later
        // edges join two names, such as those of the first two rows.
        const std::string edgeLabel = i > 0 ? kNames[i - 1].shown + " -> " + c.shown : c.shown;
        for (const std::string& label : {c.shown + " [0]", edgeLabel})
            for (const std::string& line : linesOf(label))
                expected.insert(line);
    }
    for (const std::string& line : linesOf(kNames[count - 1].shown))
        expected.insert(line); // the last output's loose end

    const Rendering rendering = renderSvg(dotOf(&graph.at(0)));
    ASSERT_TRUE(rendering.succeeded) << rendering.errors;
    const std::string& errors = rendering.errors;
    // A successful exit is not enough, since graphviz may complain about a label and draw it all
    // the same.
    for (const char* complaint : {"Warning", "WARNING", "Error", "error"})
        EXPECT_EQ(errors.find(complaint), std::string::npos) << errors;
    std::multiset<std::string> shown = svgTexts(rendering.svg);
    // Erasing by value drops every blank entry on both sides, so it does not matter whether
    // graphviz writes an element for an empty line.
    shown.erase("");
    expected.erase("");
    EXPECT_EQ(shown, expected);

    EXPECT_TRUE(renderSvg(dotOf(nullptr)).succeeded);
}

} // namespace
} // namespace OskanTest
