// Loading is all or nothing: every refusal names the document's node and field, and leaves no
// node alive, no node in the controller and no block of the core allocation.
#include "documents/DocumentTestSupport.h"
#include "support/TestParameter.h"

#include <oskan/data_flow/DataFlow.h>

#include <gtest/gtest.h>

#include <string>

namespace OskanDocumentTest {

namespace {

namespace DocumentTypes = OskanTest::DocumentTypes;

// numbers -> twice -> out; each case below changes one piece of it.
const char* const kDocument = R"({
  "format": "oskan-data-flow-graph",
  "version": 1,
  "nodes": [
    {"id": "numbers", "clientID": "test.source", "version": 1, "name": "numbers",
     "parameters": {"start": "4", "label": "four"}},
    {"id": "twice", "clientID": "test.scale", "version": 1, "name": "twice", "parameters": {"factor": "2"}},
    {"id": "out", "clientID": "test.sink", "version": 1, "name": "out", "parameters": {}}
  ],
  "links": [
    {"producer": "numbers", "output": "value", "consumer": "twice", "input": "source"},
    {"producer": "twice", "output": "result", "consumer": "out", "input": "value"}
  ],
  "sink": "out"
})";

// The two link lines of kDocument character by character, with the line feed and the indentation
// between them, because spoiled() searches for this exact text. A change to the links there must
// be made here too.
const char* const kLinks = R"({"producer": "numbers", "output": "value", "consumer": "twice", "input": "source"},
    {"producer": "twice", "output": "result", "consumer": "out", "input": "value"})";

// One change to kDocument and the refusal it must cause. A case should break one rule only, since
// a load reports a single refusal.
struct RefusalCase
{
    // Also becomes the test's name through caseName, so two cases must still differ after their
    // spaces have turned into underscores.
    const char* what;
    // The piece of the document replaced, and what replaces it.
    const char* from;
    // A std::string and not a pointer, because some replacements are put together at run time, for
    // example from nested(20) or from kLinks and a third link.
    std::string to;
    // The refusal's text, or (when `prefix` is set) its beginning.
    const char* refusal;
    // Set where the expected text stops before the parser's own wording or a column number.
    bool prefix = false;
};

// Replaces the first occurrence of `from`. A piece that occurs more than once therefore needs
// context: "version": 1 stands in the document and in its three nodes, so the format cases include
// the line after it and the node cases the client id before it.
std::string spoiled(const RefusalCase& refusalCase)
{
    std::string text = kDocument;
    const std::size_t at = text.find(refusalCase.from);
    EXPECT_NE(at, std::string::npos) << refusalCase.what;
    // Without a match the unspoiled document is returned; it loads, so the case also fails on
    // "(loaded)".
    return at == std::string::npos ? text : text.replace(at, std::string(refusalCase.from).size(), refusalCase.to);
}

// An array within an array, `levels` deep: nested(2) gives [[]].
std::string nested(int levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

const RefusalCase kCases[] = {
    {"no JSON", "\"sink\": \"out\"", "\"sink\": \"out\",",
     "not valid JSON: parse error at line 15, column 1: syntax error while parsing object key", true},
    {"no UTF-8", "\"four\"", "\"f\xffur\"", "not valid JSON: parse error at line 6, column ", true},
    {"no object", kDocument, "[]", "a graph document must be a JSON object"},
    {"a field named twice", "\"factor\": \"2\"", "\"factor\": \"2\", \"factor\": \"3\"",
     "not valid JSON for a graph document: the field \"factor\" appears twice in one object"},
    {"deep nesting", "\"parameters\": {}}", "\"parameters\": {}, \"deep\": " + nested(20) + "}",
     "not a graph document: values are nested more than 16 levels deep"},
    {"another format", "\"oskan-data-flow-graph\"", "\"oskan-data-flow-grapf\"",
     "field \"format\": not a graph document: the format must be \"oskan-data-flow-graph\""},
    {"a newer format version", "\"version\": 1,\n  \"nodes\"", "\"version\": 2,\n  \"nodes\"",
     "field \"version\": the document has format version 2, newer than this library reads (1)"},
    {"format version 0", "\"version\": 1,\n  \"nodes\"", "\"version\": 0,\n  \"nodes\"",
     "field \"version\": format version 0 does not exist: versions start at 1"},
    {"a huge format version", "\"version\": 1,\n  \"nodes\"", "\"version\": 1e400,\n  \"nodes\"",
     "not valid JSON: number overflow parsing '1e400'"},
    {"an unknown field", "\"sink\": \"out\"", "\"sink\": \"out\", \"colour\": \"red\"",
     "field \"colour\": is no field of a graph document"},
    {"a node that is no object", "{\"id\": \"out\"", "7, {\"id\": \"out\"", "node 3: a node must be a JSON object"},
    {"a node without an id", "\"id\": \"twice\", ", "", "node 2, field \"id\": is missing"},
    {"an id that is no text", "\"id\": \"twice\"", "\"id\": 2", "node 2, field \"id\": must be a text"},
    {"an empty id", "\"id\": \"twice\"", "\"id\": \"\"", "node 2, field \"id\": must not be empty"},
    {"an id taken", "\"id\": \"twice\"", "\"id\": \"numbers\"",
     "node 2, field \"id\": the id \"numbers\" is taken by node 1"},
    {"an unknown field of a node", "\"name\": \"twice\"", "\"nam\": \"twice\"",
     "node \"twice\", field \"nam\": is no field of a node"},
    {"an unknown client id", "\"test.scale\"", "\"test.scalar\"",
     "node \"twice\", field \"clientID\": no registered node type has the client id \"test.scalar\""},
    {"a version no type serves", "\"test.scale\", \"version\": 1", "\"test.scale\", \"version\": 7",
     "node \"twice\", field \"version\": version 7 of \"test.scale\" is not registered, nor any newer one (the newest "
     "is 2)"},
    {"a negative version", "\"test.scale\", \"version\": 1", "\"test.scale\", \"version\": -1",
     "node \"twice\", field \"version\": must be a whole number from 0 to 4294967295"},
    {"a version beyond 32 bits", "\"test.scale\", \"version\": 1", "\"test.scale\", \"version\": 4294967296",
     "node \"twice\", field \"version\": must be a whole number from 0 to 4294967295"},
    {"parameters that are no object", "\"parameters\": {\"factor\": \"2\"}", "\"parameters\": [\"2\"]",
     "node \"twice\", field \"parameters\": must be an object"},
    {"an unknown parameter", "\"factor\": \"2\"", "\"factour\": \"2\"",
     "node \"twice\", field \"parameters.factour\": the node has no parameter \"factour\""},
    {"a value the parameter refuses", "\"factor\": \"2\"", "\"factor\": \"-1\"",
     "node \"twice\", field \"parameters.factor\": factor must be greater than 0"},
    {"a text the parameter cannot read", "\"start\": \"4\"", "\"start\": \"four\"",
     "node \"numbers\", field \"parameters.start\": start cannot be read from \"four\""},
    {"a value that is no text", "\"factor\": \"2\"", "\"factor\": 2",
     "node \"twice\", field \"parameters.factor\": must be a text"},
    {"links that are no array", "\"links\": [", "\"links\": {\"a\": [", "not valid JSON", true},
    {"a field of the wrong kind", "\"sink\": \"out\"", "\"sink\": \"out\", \"nodes\": 1",
     "not valid JSON for a graph document: the field \"nodes\" appears twice in one object"},
    {"a link that is no object", kLinks, "7", "link 1: a link must be a JSON object"},
    {"a link without its input", ", \"input\": \"value\"", "", "link 2, field \"input\": is missing"},
    {"an unknown field of a link", "\"input\": \"value\"", "\"input\": \"value\", \"kind\": \"fast\"",
     "link 2, field \"kind\": is no field of a link"},
    {"a link from an unknown node", "\"producer\": \"twice\"", "\"producer\": \"thrice\"",
     "link 2, field \"producer\": no node has the id \"thrice\""},
    {"a link to an unknown node", "\"consumer\": \"out\"", "\"consumer\": \"outt\"",
     "link 2, field \"consumer\": no node has the id \"outt\""},
    {"an unknown output", "\"output\": \"value\"", "\"output\": \"values\"",
     "link 1, field \"output\": node \"numbers\" has no output \"values\""},
    {"an unknown input", "\"input\": \"source\"", "\"input\": \"sauce\"",
     "link 1, field \"input\": node \"twice\" has no input \"sauce\""},
    {"a link of two data types",
     "\"clientID\": \"test.source\", \"version\": 1, \"name\": \"numbers\",\n     "
     "\"parameters\": {\"start\": \"4\", \"label\": \"four\"}",
     "\"clientID\": \"test.text\", \"version\": 1, \"name\": \"numbers\", \"parameters\": {}",
     "link 1, field \"input\": input \"source\" of node \"twice\" takes another data type than output \"value\" of "
     "node \"numbers\" carries"},
    {"an output linked twice", kLinks,
     std::string(kLinks) + ",\n    {\"producer\": \"numbers\", \"output\": \"value\", \"consumer\": \"out\", "
                           "\"input\": \"value\"}",
     "link 3, field \"output\": output \"value\" of node \"numbers\" is linked twice, but takes one link"},
    {"an input linked twice", kLinks,
     std::string(kLinks) + ",\n    {\"producer\": \"numbers\", \"output\": \"copy\", \"consumer\": \"out\", "
                           "\"input\": \"value\"}",
     "link 3, field \"input\": input \"value\" of node \"out\" is linked twice, but takes one link"},
    {"a node linked to itself", kLinks,
     "{\"producer\": \"twice\", \"output\": \"result\", \"consumer\": \"twice\", \"input\": \"source\"}",
     "node \"twice\", field \"links\": the links make a cycle: the node is its own producer, directly or through "
     "others"},
    {"an unknown sink", "\"sink\": \"out\"", "\"sink\": \"outt\"", "field \"sink\": no node has the id \"outt\""},
    {"a sink that is no text", "\"sink\": \"out\"", "\"sink\": 3", "field \"sink\": must be a text"},
};

// The node registry keeps a counter for every name a node ever had: the document's nodes and one
// of every type are made once before a refusal is counted, so that the names are known.
class RefusalTest : public DocumentTest, public ::testing::WithParamInterface<RefusalCase>
{
protected:
    // Runs before each case, so a case also passes when it is run alone.
    void SetUp() override
    {
        DocumentTest::SetUp();
        Controller controller;
        // The returned graph is not kept, so its nodes are gone again when this statement ends.
        loadText(kDocument, controller);
        Oskan::DataFlow::NodeLibrarian& librarian = *Oskan::DataFlow::NodeLibrarian::Instance();
        // The librarian hands out a raw pointer that the caller must delete. One node of each
        // registered type covers the cases that swap in another client id, such as "test.text".
        for (auto type = librarian.begin(); type != librarian.end(); ++type)
            delete librarian.createNodeByMetadata(*type, Oskan::DataFlow::eCPUTarget);
    }
};

TEST_P(RefusalTest, NamesThePlaceAndLeavesNothing)
{
    const RefusalCase& refusalCase = GetParam();
    const std::string text = spoiled(refusalCase);
    Controller controller;
    // Taken after the controller is made, so that blocks it may hold itself are in both counts.
    const std::size_t liveBefore = Oskan::Core::liveAllocations();
    // Stays as it is when nothing is thrown, and then differs from each expected refusal.
    std::string refusal = "(loaded)";
    try
    {
        loadText(text, controller);
    }
    catch (const Oskan::DataFlow::DocumentException& refused)
    {
        refusal = refused.text();
    }
    if (refusalCase.prefix)
        EXPECT_EQ(refusal.substr(0, std::string(refusalCase.refusal).size()), refusalCase.refusal) << refusal;
    else
        EXPECT_EQ(refusal, refusalCase.refusal);
    // The document may be refused late, at its links or its sink, when nodes already exist, so the
    // cleanup is checked for each case.
    EXPECT_EQ(DocumentTypes::liveNodes(), 0);
    EXPECT_EQ(controller.nodesBegin(), controller.nodesEnd());
    EXPECT_EQ(controller.getSinkNode(), nullptr);
    // Read after the handler has ended and the exception object is gone, so the exception cannot
    // count as a leak.
    EXPECT_EQ(Oskan::Core::liveAllocations(), liveBefore);
}

// GoogleTest wants parameterised test names without spaces or punctuation: "no JSON" becomes
// no_JSON.
std::string caseName(const ::testing::TestParamInfo<RefusalCase>& info)
{
    std::string name;
    for (const char* c = info.param.what; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Makes each row of kCases a test of its own, so one failure does not hide the others.
INSTANTIATE_TEST_SUITE_P(Documents, RefusalTest, ::testing::ValuesIn(kCases), caseName);

// The unchanged document loads: each refusal above comes from its one change.
TEST_F(DocumentTest, TheDocumentTheRefusalsSpoilLoads)
{
    Controller controller;
    const LoadedGraph loaded = loadText(kDocument, controller);
    EXPECT_EQ(loaded.nodes().size(), 3u);
    controller.removeAllNodes();
}

// A controller that runs takes no nodes: the document is refused and the nodes go.
TEST_F(DocumentTest, AControllerThatRefusesTheNodesGetsNone)
{
    class RefusingController : public Controller
    {
    public:
        // The first two calls go on to the real addNode; the third makes `calls` 3, so the &&
        // stops and returns false. The document has three nodes, so two are already in the
        // controller when the refusal comes.
        bool addNode(Node* node) override { return ++calls < 3 && Controller::addNode(node); }
        int calls = 0;
    };
    RefusingController controller;
    std::string refusal;
    try
    {
        loadText(kDocument, controller);
    }
    catch (const Oskan::DataFlow::DocumentException& refused)
    {
        refusal = refused.text();
    }
    // Loading sees just the false from addNode and gives this text, though here the controller
    // does not run.
    EXPECT_EQ(refusal, "the controller takes no nodes while it runs");
    // Shows that loading got as far as the third node.
    EXPECT_EQ(controller.calls, 3);
    // The two nodes that had been taken must be removed again, or the controller would point to
    // destroyed nodes.
    EXPECT_EQ(controller.nodesBegin(), controller.nodesEnd());
    EXPECT_EQ(DocumentTypes::liveNodes(), 0);
}

// A node whose parameter is no kit parameter: it says no reason when it refuses a text.
class PlainNode : public DocumentTypes::CountedNode
{
public:
    // The parameter is registered by its address, so it must be a member that lives as long as the
    // node.
    PlainNode() : CountedNode("plain"), count("count") { registerParameter(&count); }

    OskanTest::TestParameter count;
};

// A factory for the librarian. Its result belongs to the caller, and the requested target makes no
// difference to it.
Node* makePlainNode(Oskan::DataFlow::NodeTargetType)
{
    return new PlainNode();
}

// A factory that fails without throwing, so that loading has to notice the null pointer.
Node* makeNoNode(Oskan::DataFlow::NodeTargetType)
{
    return nullptr;
}

// Covers two refusals that the registered test types do not give: a parameter that offers no
// reason, and a factory that makes no node.
TEST_F(DocumentTest, RefusalsOfTypesBeyondTheKit)
{
    Oskan::DataFlow::NodeLibrarian& librarian = *Oskan::DataFlow::NodeLibrarian::Instance();
    // Registered in this test and not in SetUp, because the other tests have no use for these
    // types. The metadata is handed over to the librarian; the test does not free it.
    librarian.add(&makePlainNode,
                  OSKAN_NEW Oskan::DataFlow::NodeMetaData("Plain", "documents", "test", 1, "", "test.plain"));
    librarian.add(&makeNoNode,
                  OSKAN_NEW Oskan::DataFlow::NodeMetaData("None", "documents", "test", 1, "", "test.none"));
    // Ends inside the open "nodes" array; each case adds its node and then "]}". The links are
    // empty and the sink is null, so the refusal can come from the node alone.
    const std::string head =
        R"({"format": "oskan-data-flow-graph", "version": 1, "links": [], "sink": null, "nodes": [)";
    // For a kit parameter the refusal ends with its own reason, as in "factor must be greater than
    // 0". This parameter has none to give, so the text quotes the refused value, "many".
    const struct
    {
        const char* node;
        const char* refusal;
    } cases[] = {
        {R"({"id": "p", "clientID": "test.plain", "version": 1, "parameters": {"count": "many"}})",
         "node \"p\", field \"parameters.count\": the parameter refuses the text \"many\""},
        {R"({"id": "n", "clientID": "test.none", "version": 1})",
         "node \"n\", field \"clientID\": the factory of \"test.none\" made no node"},
    };
    for (const auto& refusalCase : cases)
    {
        // A new controller for each case, so a node left behind by one case cannot show up in the
        // next.
        Controller controller;
        std::string refusal;
        try
        {
            loadText(head + refusalCase.node + "]}", controller);
        }
        catch (const Oskan::DataFlow::DocumentException& refused)
        {
            refusal = refused.text();
        }
        EXPECT_EQ(refusal, refusalCase.refusal);
        EXPECT_EQ(controller.nodesBegin(), controller.nodesEnd());
        // The plain node exists before its parameter refuses the text, so it must be destroyed
        // again; in the second case none was made.
        EXPECT_EQ(DocumentTypes::liveNodes(), 0);
    }
}

} // namespace
} // namespace OskanDocumentTest
