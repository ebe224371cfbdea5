// The code examples of the headers' reference comments, compiled and run here: each region is an
// example word for word (DocumentSnippetTest keeps them equal), and each test checks what the
// comment around its example says.
#include "support/DocumentTestTypes.h"

#include <oskan/data_flow/DataFlow.h>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// [guide:enumerators]
enum class Level
{
    // The enumerators have the values 0 and 1, and these numbers appear in the refusal text "level
    // must be one of 0, 1".
    low,
    high
};
template <>
struct Oskan::DataFlow::Kit::Enumerators<Level>
{
    // The list a ValueParameter<Level> accepts: a value outside it, such as static_cast<Level>(2),
    // is refused. The specialisation must stand before the first use of Enumerators<Level>.
    static constexpr Level values[] = {Level::low, Level::high};
};
// [guide:end]

namespace {

using namespace Oskan::DataFlow;

// The text of the InternalException that `run` throws; empty when it throws none.
template <class Run>
std::string checkFailure(Run run)
{
    try
    {
        run();
    }
    catch (const Oskan::InternalException& failure)
    {
        // Other exception types are not caught and fail the calling test.
        return failure.what();
    }
    return std::string();
}

// The parameter names are part of the expected texts, because the macros stringise their
// conditions: renaming `root` changes "Enforce root != NULL". The first check that fails throws,
// so the ones after it do not run.
void runTheChecks(const int* pSink, const int* root, std::size_t i, const std::vector<int>& v, bool cond)
{
    // [guide:check-macros]
    OSKAN_CHECK(pSink);              // "pSink"
    OSKAN_ENFORCE(root != NULL);     // "Enforce root != NULL"
    OSKAN_RANGE_CHECK(i < v.size()); // "Range error: i < v.size()"
    OSKAN_CHECK_TEXT(cond, "text");  // "text"
    // [guide:end]
}

TEST(HeaderExamples, EachCheckMacroThrowsTheTextItsCommentGives)
{
    const int value = 0;
    const std::vector<int> one{1};
    // Each row spoils at most one argument, so that its text comes from one known macro. In the
    // range row `i` is 1 and the vector has one element, so 1 < 1 fails; the first row passes the
    // four checks and expects an empty text.
    const struct
    {
        const int* pSink;
        const int* root;
        std::size_t i;
        bool cond;
        const char* text;
    } cases[] = {
        {&value, &value, 0, true, ""},
        {nullptr, &value, 0, true, "pSink"},
        {&value, nullptr, 0, true, "Enforce root != NULL"},
        {&value, &value, 1, true, "Range error: i < v.size()"},
        {&value, &value, 0, false, "text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkFailure([&] { runTheChecks(c.pSink, c.root, c.i, one, c.cond); }), c.text);
}

TEST(HeaderExamples, TheCoreGuardStartsTheCoreBeforeTheFrameworkAndStopsItAfter)
{
    // A core that already ran would not be started by the guard, and startedCore() below would say
    // nothing about the example.
    ASSERT_FALSE(Oskan::Core::Library::isInitialized());
    {
        // [guide:core-guard]
        Oskan::DataFlow::Kit::CoreLibraryGuard core;
        // Declared after `core`, so it is destroyed before it: the framework stops while the core
        // still runs.
        Oskan::DataFlow::AutoInitializer framework;
        // [guide:end]
        EXPECT_TRUE(core.startedCore());
        EXPECT_TRUE(Library::isInitialized());
    }
    EXPECT_FALSE(Library::isInitialized());
    EXPECT_FALSE(Oskan::Core::Library::isInitialized());
}

TEST(HeaderExamples, AValueCheckGivesItsReasonForARefusedValue)
{
    // [guide:value-check]
    Kit::ValueCheck<int> even([](const int& n) { return n % 2 == 0 ? "" : "must be even"; });
    // [guide:end]
    EXPECT_EQ(even(3), "must be even");
    // An empty text means that the value is accepted: 4 % 2 is 0, while 3 % 2 is 1 and gives the
    // reason.
    EXPECT_EQ(even(4), "");
}

TEST(HeaderExamples, AValueParameterSaysWhyItRefusedAText)
{
    // The capture must begin before the example, which writes its refusal to std::cerr.
    testing::internal::CaptureStderr();
    // [guide:value-parameter]
    Kit::ValueParameter<double> sigma("sigma", "blur radius in pixels", 2.0, Kit::greaterThan(0.0));
    // "0" is a readable number, so the refusal comes from the bound, which leaves out 0 itself.
    std::istringstream text("0");
    if (!sigma.read(text))
        std::cerr << sigma.refusal() << "\n"; // sigma must be greater than 0
    // [guide:end]
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sigma must be greater than 0\n");
    // A refused text leaves the value as it was, here the default 2.0.
    EXPECT_EQ(sigma.value(), 2.0);
}

TEST(HeaderExamples, AChoiceParameterNamesItsValue)
{
    // [guide:choice-parameter]
    enum class Mode
    {
        fast,
        exact
    };
    Kit::ChoiceParameter<Mode> mode("mode", "how to blur", Mode::fast, {{Mode::fast, "fast"}, {Mode::exact, "exact"}});
    // [guide:end]
    std::istringstream exact("exact");
    EXPECT_TRUE(mode.read(exact));
    EXPECT_EQ(mode.value(), Mode::exact);
    std::istringstream slow("slow");
    // "slow" is no listed name; the refusal gives the names in the order of the constructor's
    // list.
    EXPECT_FALSE(mode.read(slow));
    EXPECT_EQ(mode.refusal(), "mode must be one of fast, exact");
}

TEST(HeaderExamples, AGraphDocumentSavesAGraphThatLoadsAgainToTheSameDocument)
{
    // The two guards come first, so that they outlive the controllers and graphs declared after
    // them.
    Oskan::DataFlow::Kit::CoreLibraryGuard core;
    Oskan::DataFlow::AutoInitializer framework;
    // Loading looks up "test.source" in the librarian, so the types must be registered before it.
    OskanTest::DocumentTypes::registerAll(*NodeLibrarian::Instance());
    std::istringstream document(R"({"format": "oskan-data-flow-graph", "version": 1,
        "nodes": [{"id": "n", "clientID": "test.source", "version": 1, "name": "n", "parameters": {"start": "3"}}],
        "links": [], "sink": "n"})");
    Controller controller;
    const LoadedGraph loaded = GraphDocument::load(document, controller, eCPUTarget);
    {
        // [guide:graph-document]
        std::ostringstream saved;
        GraphDocument::save(saved, controller, loaded.types());
        Controller other;
        std::istringstream text(saved.str());
        LoadedGraph again = GraphDocument::load(text, other, eCPUTarget);
        // [guide:end]
        std::ostringstream savedAgain;
        GraphDocument::save(savedAgain, other, again.types());
        EXPECT_EQ(savedAgain.str(), saved.str());
        EXPECT_NE(saved.str().find("\"start\": \"3\""), std::string::npos);
        // The controller lets go of the nodes while `again`, destroyed at the end of this block,
        // still exists.
        other.removeAllNodes();
    }
    controller.removeAllNodes();
}

TEST(HeaderExamples, AnEnumerationParameterTakesOnlyItsListedEnumerators)
{
    Kit::ValueParameter<Level> level("level", "", Level::low);
    // The cast is valid for an enum whose underlying type is int, but 2 is not in the list.
    EXPECT_FALSE(level.set(static_cast<Level>(2)));
    EXPECT_EQ(level.refusal(), "level must be one of 0, 1");
    // The parameter reads an enumerator as its number: "1" becomes Level::high.
    std::istringstream high("1");
    EXPECT_TRUE(level.read(high));
    EXPECT_EQ(level.value(), Level::high);
}

} // namespace
