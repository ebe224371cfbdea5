/*
 * Supplies sweep cases that load, save and clone graph documents while an allocation inside the
 * tested step may fail. A case prepares its input first and then passes one operation to
 * `attempt.run`; the returned Outcome decides which state it checks, the full result after
 * completion or no trace of the operation after a failure. The load cases look for leftovers in
 * the controller and in the count of live nodes, while the save cases compare two outputs of one
 * loaded graph.
 */
#include "failure/SweepFixtures.h"
#include "support/DocumentTestTypes.h"

#include <oskan/data_flow/DataFlow.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace OskanTest {

namespace {

using Oskan::DataFlow::DocumentException;
using Oskan::DataFlow::GraphDocument;
using Oskan::DataFlow::LoadedGraph;
using Oskan::DataFlow::NodeLibrarian;

// Every id, name and text too long to be kept in place; "twice" asks for a version of its type
// that is not registered, so that a note is made; two links.
const char* const kDocument = R"({
  "format": "oskan-data-flow-graph",
  "version": 1,
  "nodes": [
    {"id": "the numbers of the sweep", "clientID": "test.source", "version": 1, "name": "numbers, renamed by the document",
     "parameters": {"start": "12", "label": "a label long enough to need a block of its own"}},
    {"id": "the scaling of the sweep", "clientID": "test.scale", "name": "scaling, renamed by the document",
     "parameters": {"factor": "2.5", "offset": "1"}},
    {"id": "the sink of the sweep", "clientID": "test.sink", "version": 1, "name": "sink, renamed by the document"}
  ],
  "links": [
    {"producer": "the numbers of the sweep", "output": "value", "consumer": "the scaling of the sweep", "input": "source"},
    {"producer": "the scaling of the sweep", "output": "result", "consumer": "the sink of the sweep", "input": "value"}
  ],
  "sink": "the sink of the sweep"
})";

// Called before the attempt starts, so that a failure met inside the attempt belongs to the tested
// operation and not to the registration.
void registerTypes()
{
    DocumentTypes::registerAll(*NodeLibrarian::Instance());
}

LoadedGraph loadDocument(const std::string& text, Controller& controller)
{
    std::istringstream stream(text);
    return GraphDocument::load(stream, controller, Oskan::DataFlow::eCPUTarget);
}

// After a failure nothing of the graph is left: no node alive, none in the controller.
void expectNothingLeft(const Controller& controller)
{
    EXPECT_EQ(DocumentTypes::liveNodes(), 0);
    EXPECT_EQ(controller.nodesBegin(), controller.nodesEnd());
    EXPECT_EQ(controller.getSinkNode(), nullptr);
}

void load(Attempt& attempt)
{
    registerTypes();
    // Locals die in reverse order, so `loaded` goes before `controller`; a completed case
    // therefore empties the controller by hand at its end.
    Controller controller;
    LoadedGraph loaded;
    const Outcome outcome = attempt.run([&] { loaded = loadDocument(kDocument, controller); });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
    {
        expectNothingLeft(controller);
        return;
    }
    // The ASSERT leaves the function on a wrong count, before the sink is dereferenced below.
    ASSERT_EQ(loaded.nodes().size(), 3u);
    EXPECT_EQ(loaded.notes().size(), 1u);
    EXPECT_EQ(controller.getSinkNode(), loaded.sink());
    controller.process();
    // The expected 31 follows from the document: start 12, times factor 2.5, plus offset 1. The
    // cast to a reference throws on a sink of another type instead of giving null.
    EXPECT_EQ(dynamic_cast<DocumentTypes::NumberSink&>(*loaded.sink()).seen, 31);
    controller.removeAllNodes();
}

// Refused after its nodes were made: a parameter that no node has.
void loadRefused(Attempt& attempt)
{
    registerTypes();
    std::string text = kDocument;
    // The 8 replaced characters are the word with its two quotes; since the quotes are searched
    // for too, the match is the whole key.
    text.replace(text.find("\"offset\""), 8, "\"offsets\"");
    Controller controller;
    std::string refusal;
    // The expected refusal is caught inside the attempt, so it counts as Completed and its text
    // proves that it came. An exception of another type passes on and leaves `refusal` empty.
    const Outcome outcome = attempt.run([&] {
        try
        {
            loadDocument(text, controller);
        }
        catch (const DocumentException& refused)
        {
            refusal = refused.text();
        }
    });
    expectOutward(outcome);
    // Checked for both outcomes: a refused document must leave as little behind as a load that
    // failed.
    expectNothingLeft(controller);
    EXPECT_EQ(refusal, outcome == Outcome::Completed
                           ? "node \"the scaling of the sweep\", field \"parameters.offsets\": "
                             "the node has no parameter \"offsets\""
                           : "");
}

// A loaded graph saved again: `save` writes it, and after a failure nothing was written.
void save(Attempt& attempt, const std::function<void(std::ostream&, const Controller&, const LoadedGraph&)>& save)
{
    registerTypes();
    Controller controller;
    const LoadedGraph loaded = loadDocument(kDocument, controller);
    std::ostringstream expected;
    // This save outside the attempt gives the text to compare with; the same loaded graph is then
    // saved again inside it.
    save(expected, controller, loaded);
    std::ostringstream written;
    const Outcome outcome = attempt.run([&] { save(written, controller, loaded); });
    expectOutward(outcome);
    EXPECT_EQ(written.str(), outcome == Outcome::Completed ? expected.str() : "");
    // Without this check, two empty outputs would pass the comparison above.
    EXPECT_NE(expected.str().find("the scaling of the sweep"), std::string::npos);
    controller.removeAllNodes();
}

void saveController(std::ostream& stream, const Controller& controller, const LoadedGraph& loaded)
{
    GraphDocument::save(stream, controller, loaded.types());
}

void saveFromSink(std::ostream& stream, const Controller&, const LoadedGraph& loaded)
{
    GraphDocument::save(stream, *loaded.sink(), loaded.types());
}

// Through a file: what the file holds afterwards is copied to the stream.
void saveToFile(std::ostream& stream, const Controller& controller, const LoadedGraph& loaded)
{
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("oskan-sweep-document-" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(path);
    GraphDocument::saveFile(path.c_str(), controller, loaded.types());
    std::ifstream file(path);
    stream << file.rdbuf();
    std::filesystem::remove(path);
}

void cloneRefusal(Attempt& attempt)
{
    const String text = longName("a refusal of a graph document");
    const DocumentException refusal(__FILE__, __LINE__, text.c_str());
    Oskan::ExceptionBase* copy = nullptr;
    const Outcome outcome = attempt.run([&] { copy = refusal.clone(); });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
    {
        EXPECT_EQ(copy, nullptr);
        return;
    }
    // The clone comes back as a base pointer; the cast shows that it kept the derived class. The
    // caller owns it and has to delete it.
    EXPECT_NE(dynamic_cast<DocumentException*>(copy), nullptr);
    EXPECT_STREQ(copy->what(), text.c_str());
    OSKAN_DELETE(copy);
}

} // namespace

std::vector<SweepCase> documentSweepCases()
{
    // The three save cases share one body and differ in the function that writes; the lambdas bind
    // that function, because a case receives an Attempt and nothing else.
    return {
        {"GraphDocument::load", load},
        {"GraphDocument::load refused", loadRefused},
        {"GraphDocument::save of a controller", [](Attempt& a) { save(a, saveController); }},
        {"GraphDocument::save from a sink", [](Attempt& a) { save(a, saveFromSink); }},
        {"GraphDocument::saveFile", [](Attempt& a) { save(a, saveToFile); }},
        {"DocumentException::clone", cloneRefusal},
    };
}

} // namespace OskanTest
