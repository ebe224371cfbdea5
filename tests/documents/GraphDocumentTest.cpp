// Saving a graph as a document and loading it again: the format, the results of a loaded graph,
// the version rule, files, and what saving refuses.
#include "documents/DocumentTestSupport.h"

#include <oskan/data_flow/DataFlow.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace OskanDocumentTest {

namespace {

namespace DocumentTypes = OskanTest::DocumentTypes;
using Oskan::DataFlow::DocumentException;
using Oskan::DataFlow::GraphDocument;

// numbers -> twice -> out, as the guide shows it.
const char* const kChainDocument = R"({
  "format": "oskan-data-flow-graph",
  "version": 1,
  "nodes": [
    {
      "id": "numbers",
      "clientID": "test.source",
      "version": 1,
      "name": "numbers",
      "parameters": {
        "start": "4",
        "label": "four, \"quoted\""
      }
    },
    {
      "id": "twice",
      "clientID": "test.scale",
      "version": 1,
      "name": "twice",
      "parameters": {
        "factor": "2.5"
      }
    },
    {
      "id": "out",
      "clientID": "test.sink",
      "version": 1,
      "name": "out",
      "parameters": {}
    }
  ],
  "links": [
    {
      "producer": "numbers",
      "output": "value",
      "consumer": "twice",
      "input": "source"
    },
    {
      "producer": "twice",
      "output": "result",
      "consumer": "out",
      "input": "value"
    }
  ],
  "sink": "out"
}
)";

// The graph of kChainDocument built by code, so that a saved text can be compared with the
// document character by character.
struct Chain
{
    // Members are initialised in the order of their declaration, so the nodes reach the controller
    // as numbers, twice, out, the order in which the document lists them.
    Chain()
        : numbers(graph.add<DocumentTypes::NumberSource>(DocumentTypes::kSource, 1, "numbers")),
          twice(graph.add<DocumentTypes::Scale>(DocumentTypes::kScale, 1, "twice")),
          out(graph.add<DocumentTypes::NumberSink>(DocumentTypes::kSink, 1, "out"))
    {
        numbers.start.set(4);
        // The quotes in the label show that saving escapes them: the document has them as \".
        numbers.label.set("four, \"quoted\"");
        twice.factor.set(2.5);
        // Connect takes the input first and the output second. With start 4 and factor 2.5, the
        // value that reaches `out` is 10.
        Oskan::DataFlow::Connect(twice.source, numbers.value);
        Oskan::DataFlow::Connect(out.value, twice.result);
        graph.controller.setSinkNode(&out);
    }

    // Must stay before the references: their initialisers add the nodes to this graph, which owns
    // them.
    OwnedGraph graph;
    DocumentTypes::NumberSource& numbers;
    DocumentTypes::Scale& twice;
    DocumentTypes::NumberSink& out;
};

// Gives the refusal's text, or "(loaded)" when the text was taken, so that an unexpected success
// shows up in a comparison. A graph that does load is dropped at once.
std::string refusalOf(const std::string& text, Controller& controller)
{
    try
    {
        loadText(text, controller);
    }
    catch (const DocumentException& refusal)
    {
        return refusal.text();
    }
    return "(loaded)";
}

// Changes the first occurrence of `from`; the rest of the text stays. A `from` that is not found
// fails the test but still returns the text unchanged, since the fatal ASSERT macros cannot be
// used in a function that returns a value.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // std::string::replace throws for a position beyond the end, so npos must not reach it.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

using GraphDocumentTest = DocumentTest;

TEST_F(GraphDocumentTest, SavesTheFormatFieldByFieldInItsOrder)
{
    Chain chain;
    // Saving from the controller and saving from the sink must give the same text, though the
    // second is handed no controller and finds the nodes through the links.
    EXPECT_EQ(savedText(chain.graph.controller, chain.graph.types), kChainDocument);
    EXPECT_EQ(savedText(chain.out, chain.graph.types), kChainDocument) << "from the sink, producers first";
}

TEST_F(GraphDocumentTest, ALoadedDocumentRunsAsTheGraphItDescribes)
{
    Controller controller;
    const LoadedGraph loaded = loadText(kChainDocument, controller);
    // Fatal, because the lines below dereference the sink.
    ASSERT_EQ(loaded.nodes().size(), 3u);
    EXPECT_EQ(controller.getSinkNode(), loaded.sink());
    EXPECT_EQ(loaded.sink(), loaded.find("out"));
    EXPECT_EQ(std::distance(controller.nodesBegin(), controller.nodesEnd()), 3);
    EXPECT_TRUE(loaded.notes().empty());
    controller.process();
    // 4 from the source times the factor 2.5 gives 10, so parameters and links were both restored.
    EXPECT_EQ(dynamic_cast<DocumentTypes::NumberSink&>(*loaded.sink()).seen, 10);
    EXPECT_EQ(savedText(controller, loaded.types()), kChainDocument);
    // The controller drops its nodes before `loaded`, declared later, is destroyed ahead of it.
    controller.removeAllNodes();
}

TEST_F(GraphDocumentTest, KeepsTheDocumentsIdsWhenTheyDifferFromTheNames)
{
    // The id is changed in the three places that use it, the node and its two links, while the
    // name stays "twice". With one place left out, a link would name an unknown node.
    const std::string renamed = replaced(replaced(replaced(kChainDocument, R"("id": "twice")", R"("id": "the scaler")"),
                                                  R"("producer": "twice")", R"("producer": "the scaler")"),
                                         R"("consumer": "twice")", R"("consumer": "the scaler")");
    Controller controller;
    const LoadedGraph loaded = loadText(renamed, controller);
    // find() goes by the document's id and not by the node's name.
    EXPECT_EQ(loaded.find("the scaler")->name(), "twice");
    // Saving again writes "the scaler" and not the name, because the ids travel in loaded.types().
    EXPECT_EQ(savedText(controller, loaded.types()), renamed);
    controller.removeAllNodes();
}

// A node without a "version" field counts as a request for version 0. Versions 1 and 2 of
// "test.scale" are both newer, and the newest is taken. The added "offset" belongs to version 2.
TEST_F(GraphDocumentTest, AMissingVersionIsServedByANewerOneAndTheHostIsTold)
{
    // Version 1 of "test.scale" is registered, version 0 is not; "test.sum" has only version 3.
    const std::string document =
        replaced(replaced(kChainDocument, "\"clientID\": \"test.scale\",\n      \"version\": 1,",
                          "\"clientID\": \"test.scale\","),
                 "\"parameters\": {\n        \"factor\": \"2.5\"",
                 "\"parameters\": {\n        \"factor\": \"2.5\",\n        \"offset\": \"1\"");
    Controller controller;
    const LoadedGraph loaded = loadText(document, controller);
    // Fatal, because the next line reads the first note.
    ASSERT_EQ(loaded.notes().size(), 1u);
    EXPECT_EQ(loaded.notes()[0], "node \"twice\": version 0 of \"test.scale\" is not registered; version 2 is used");
    EXPECT_NE(dynamic_cast<DocumentTypes::ScaleWithOffset*>(loaded.find("twice")), nullptr);
    controller.process();
    // 4 times 2.5 plus the offset 1 gives 11; without the offset it would be 10.
    EXPECT_EQ(dynamic_cast<DocumentTypes::NumberSink&>(*loaded.sink()).seen, 11);
    // The saved document gives the version that was used, 2, so loading it again needs no
    // substitute.
    const std::string saved = savedText(controller, loaded.types());
    EXPECT_NE(saved.find("\"clientID\": \"test.scale\",\n      \"version\": 2,"), std::string::npos) << saved;
    controller.removeAllNodes();
}

// Only version 3 of "test.sum" is registered here. A document that asks for 2 is served by 3 with
// a note, and one that asks for 4 is refused: a substitute may be newer than the request but not
// older.
TEST_F(GraphDocumentTest, AnOlderVersionServesANewerRequestWhenItIsTheOnlyOne)
{
    OwnedGraph graph;
    graph.add<DocumentTypes::Sum>(DocumentTypes::kSum, 3, "adder");
    const std::string saved = savedText(graph.controller, graph.types);
    const std::string older = replaced(saved, "\"version\": 3", "\"version\": 2");
    Controller controller;
    const LoadedGraph loaded = loadText(older, controller);
    ASSERT_EQ(loaded.notes().size(), 1u);
    EXPECT_EQ(loaded.notes()[0], "node \"adder\": version 2 of \"test.sum\" is not registered; version 3 is used");
    // Saving writes version 3 again, so the text equals the one from before the request was
    // changed to 2.
    EXPECT_EQ(savedText(controller, loaded.types()), saved);
    EXPECT_EQ(refusalOf(replaced(saved, "\"version\": 3", "\"version\": 4"), controller),
              "node \"adder\", field \"version\": version 4 of \"test.sum\" is not registered, nor any newer one (the "
              "newest is 3)");
    controller.removeAllNodes();
}

TEST_F(GraphDocumentTest, SavesAndLoadsFiles)
{
    Chain chain;
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("oskan-graph-document-" + std::to_string(::getpid()) + ".json");
    GraphDocument::saveFile(path.c_str(), chain.graph.controller, chain.graph.types);
    std::ifstream file(path);
    std::ostringstream content;
    content << file.rdbuf();
    EXPECT_EQ(content.str(), kChainDocument);
    Controller controller;
    const LoadedGraph loaded = GraphDocument::loadFile(path.c_str(), controller, Oskan::DataFlow::eCPUTarget);
    EXPECT_EQ(loaded.nodes().size(), 3u);
    // Also leaves the controller empty for the second load, which uses it again.
    controller.removeAllNodes();
    // Removed here and not at the end, because the load below needs a path without a file.
    std::filesystem::remove(path);
    try
    {
        GraphDocument::loadFile(path.c_str(), controller, Oskan::DataFlow::eCPUTarget);
        ADD_FAILURE() << "a missing file was loaded";
    }
    catch (const DocumentException& refusal)
    {
        EXPECT_EQ(refusal.text(), "cannot read the file \"" + path.string() + "\"");
    }
}

// What a graph cannot be saved with: each refusal names the node, and nothing is written.
TEST_F(GraphDocumentTest, SavingRefusesWhatADocumentCannotSay)
{
    struct Case
    {
        const char* what;
        std::function<void(Chain&)> spoil;
        const char* refusal;
    };
    // The second case takes `out` from the controller's nodes while it is still set as the sink.
    // In the third, 0xE9 opens a three-byte UTF-8 sequence but the text ends there, hence
    // "incomplete"; the rest of that message is the JSON library's own, so another wording there
    // fails this row.
    const Case cases[] = {
        {"a node of no known type", [](Chain& chain) { chain.graph.types.forget(chain.twice); },
         "node \"twice\": its registered type is not known, so it cannot be saved"},
        {"a sink outside the graph", [](Chain& chain) { chain.graph.controller.removeNode(&chain.out); },
         "field \"sink\": the sink is not among the nodes saved"},
        {"a text that is no UTF-8", [](Chain& chain) { chain.numbers.label.set("caf\xe9"); },
         "a name or a text of the graph is not UTF-8: [json.exception.type_error.316] incomplete UTF-8 string; last "
         "byte: 0xE9"},
    };
    for (const Case& testCase : cases)
    {
        // A new chain for each case, because `spoil` changes the graph for good.
        Chain chain;
        testCase.spoil(chain);
        std::ostringstream stream;
        try
        {
            GraphDocument::save(stream, chain.graph.controller, chain.graph.types);
            ADD_FAILURE() << testCase.what << " was saved";
        }
        catch (const DocumentException& refusal)
        {
            EXPECT_EQ(refusal.text(), std::string(testCase.refusal)) << testCase.what;
        }
        // The stream must still be empty: a graph is refused before the first character is
        // written, so no half document is left behind.
        EXPECT_EQ(stream.str(), "") << testCase.what;
    }
}

// Two inputs of one name: a document names the first, so a link into the second cannot be said.
class TwinInputs : public DocumentTypes::CountedNode
{
public:
    TwinInputs() : CountedNode("twins"), first("in", this), second("in", this)
    {
        // The order of these calls makes `first` the earlier input, the one that the name "in"
        // finds.
        addInput(&first);
        addInput(&second);
    }

    Oskan::DataFlow::Kit::TypedInputConnector<int> first;
    Oskan::DataFlow::Kit::TypedInputConnector<int> second;
};

TEST_F(GraphDocumentTest, SavingRefusesALinkIntoAConnectorThatANameCannotFind)
{
    Chain chain;
    TwinInputs twins;
    // TwinInputs has no registered type of its own. The sink's record is borrowed so that saving
    // gets past the check for a known type and reaches the link.
    chain.graph.types.remember(twins, DocumentTypes::record(DocumentTypes::kSink, 1));
    // Uses the output `copy`, because `value` already feeds `twice` and an output takes one link.
    Oskan::DataFlow::Connect(twins.second, chain.numbers.copy);
    try
    {
        // `twins` is in no controller, so the graph is saved from it as the sink.
        savedText(twins, chain.graph.types);
        ADD_FAILURE() << "the link was saved";
    }
    catch (const DocumentException& refusal)
    {
        EXPECT_EQ(refusal.text(), std::string("node \"twins\": its input \"in\" has the name of an earlier input, so a "
                                              "document cannot name its link"));
    }
    // `twins` is destroyed before `chain`, so its link to `numbers` is cut while both nodes exist.
    twins.disconnect();
}

TEST_F(GraphDocumentTest, ARefusalIsCopiedWithItsClassAndText)
{
    const DocumentException refusal(__FILE__, __LINE__, "node \"a\", field \"b\": c");
    // The copy comes back as a pointer to the base class and belongs to the caller, which frees it
    // with OSKAN_DELETE below.
    Oskan::ExceptionBase* copy = refusal.clone();
    // The cast fails if the copy has lost its class and is a plain base exception.
    EXPECT_NE(dynamic_cast<DocumentException*>(copy), nullptr);
    EXPECT_STREQ(copy->what(), refusal.what());
    OSKAN_DELETE(copy);
}

} // namespace
} // namespace OskanDocumentTest
