/*
 * Drives the framework through repeated, refused and scoped starts and stops and checks the state
 * they leave behind. A refusal is recognised by the text of the thrown InternalException, which is
 * the condition that failed. Whether the library is started is read from both its flag and the
 * librarian singleton, and the two must agree. The framework sits on the core, so the core has to
 * be up for a start or a stop to succeed.
 */
#include "librarian/LibrarianTestTypes.h"

#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>

#include <oskan/core/CoreLibrary.h>
#include <oskan/core/InternalException.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace OskanTest {
namespace {

using Oskan::DataFlow::AutoInitializer;
using Oskan::DataFlow::Library;
using Oskan::DataFlow::NodeLibrarian;
namespace Core = Oskan::Core;

// Starts only the core; each test starts and stops the framework itself. Leaves both as a
// later test expects them and checks that no block of the core allocation is left behind.
class LibraryLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before the core starts, while TearDown compares with the core running, so starting
        // the core must itself leave no counted block.
        liveAtStart_ = Core::liveAllocations();
        Core::Library::initialize();
    }

    void TearDown() override
    {
        // A test may have stopped the core, and the library refuses to stop without it, so the
        // core has to come up first.
        Core::Library::initialize();
        if (Library::isInitialized())
            Library::terminate();
        EXPECT_EQ(Core::liveAllocations(), liveAtStart_);
    }

    // The text of the InternalException thrown by `operation`, or "no exception".
    static std::string failureText(const std::function<void()>& operation)
    {
        try
        {
            operation();
        }
        catch (const Oskan::InternalException& e)
        {
            return e.text();
        }
        return "no exception";
    }

    static bool librarianExists()
    {
        const std::string text = failureText([] { NodeLibrarian::Instance(); });
        // Checking the text keeps a failure of another kind from passing as a missing librarian.
        EXPECT_TRUE(text == "no exception" || text == "Enforce gpSingleton_ != NULL") << text;
        return text == "no exception";
    }

    static void expectStarted(bool started)
    {
        EXPECT_EQ(Library::isInitialized(), started);
        EXPECT_EQ(librarianExists(), started);
    }

private:
    std::size_t liveAtStart_ = 0;
};

TEST_F(LibraryLifecycleTest, StartsAndStopsAnyNumberOfTimes)
{
    expectStarted(false);
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        Library::initialize();
        expectStarted(true);
        Library::terminate();
        expectStarted(false);
    }
}

TEST_F(LibraryLifecycleTest, RefusedStartsAndStopsChangeNothingAndCheckTheOwnFlagFirst)
{
    // The second and fifth rows break both conditions at once, the own flag and the running core;
    // their text shows that the flag is tested first.
    const struct
    {
        const char* what;
        bool started;
        bool coreStarted;
        void (*operation)();
        const char* text;
    } cases[] = {
        {"start a started library", true, true, Library::initialize, "!bInitialized_"},
        {"start a started library without core", true, false, Library::initialize, "!bInitialized_"},
        {"start without core", false, false, Library::initialize, "Core::Library::isInitialized()"},
        {"stop a stopped library", false, true, Library::terminate, "bInitialized_"},
        {"stop a stopped library without core", false, false, Library::terminate, "bInitialized_"},
        {"stop without core", true, false, Library::terminate, "Core::Library::isInitialized()"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.started)
            Library::initialize();
        if (!c.coreStarted)
            Core::Library::terminate();
        EXPECT_EQ(failureText(c.operation), c.text);
        expectStarted(c.started);
        // A refused start created no registry: a later start must succeed.
        Core::Library::initialize();
        // Rows that began stopped are started here, so that the terminate below succeeds for both
        // kinds of row and the next one finds the library stopped.
        if (!c.started)
            Library::initialize();
        Library::terminate();
    }
}

TEST_F(LibraryLifecycleTest, RestartBeginsWithAnEmptyLibrarianAndNodeNumbersFromZero)
{
    DestructionCounts counts;
    Library::initialize();
    {
        TargetNode first("Blur", Oskan::DataFlow::eDefaultTarget);
        TargetNode second("Blur", Oskan::DataFlow::eDefaultTarget);
        // The counter for Blur has handed out 0 and 1 by now, so the [0] after the restart shows
        // that numbering began afresh.
        EXPECT_EQ(second.debugId(), "Blur [1]");
    }
    NodeLibrarian::Instance()->add(newFactory("Blur", counts), newRecord("Blur", 1u, "blur", counts));
    Library::terminate();

    Library::initialize();
    TargetNode again("Blur", Oskan::DataFlow::eDefaultTarget);
    EXPECT_EQ(again.debugId(), "Blur [0]");
    EXPECT_EQ(NodeLibrarian::Instance()->begin(), NodeLibrarian::Instance()->end());
    EXPECT_EQ(NodeLibrarian::Instance()->createNodeByClientID("blur", Oskan::DataFlow::eDefaultTarget), nullptr);
}

TEST_F(LibraryLifecycleTest, BlocksOfTheCoreAllocationAreAllReleasedByTerminate)
{
    const std::size_t before = Core::liveAllocations();
    DestructionCounts counts;
    Library::initialize();
    NodeLibrarian& librarian = *NodeLibrarian::Instance();
    // At 50 characters the name does not fit inside the std::string object of the common
    // implementations, so storing it takes a block of its own.
    librarian.add(newFactory("Blur with a name too long for short-string storage", counts),
                  newRecord("Blur", 1u, "blur", counts));
    librarian.add(newFactory("Sharpen", counts), newRecord("Sharpen", std::nullopt, "", counts));
    std::unique_ptr<Node> made(librarian.createNodeByClientID("blur", Oskan::DataFlow::eDefaultTarget));
    ASSERT_NE(made, nullptr);
    {
        TargetNode direct("Direct", Oskan::DataFlow::eDefaultTarget);
        EXPECT_EQ(made->debugId(), "Blur with a name too long for short-string storage [0]");
    }
    made.reset();
    // Without this check, the equality after terminate would also hold if the library's blocks
    // were never counted.
    EXPECT_GT(Core::liveAllocations(), before);
    Library::terminate();
    EXPECT_EQ(Core::liveAllocations(), before);
    // The librarian took ownership at add, so both factories and both records are gone once
    // terminate returns.
    EXPECT_EQ(counts.factories, 2);
    EXPECT_EQ(counts.records, 2);
}

TEST_F(LibraryLifecycleTest, AutoInitializerStopsAtTheEndOfItsScopeUnlessReleased)
{
    {
        AutoInitializer scope;
        expectStarted(true);
    }
    expectStarted(false);
    {
        AutoInitializer scope;
        scope.release();
    }
    expectStarted(true);
    Library::terminate();
}

TEST_F(LibraryLifecycleTest, AutoInitializerOnAStartedLibraryThrowsAndLeavesItStarted)
{
    Library::initialize();
    // The constructor throws, so the scope object never comes to exist and its destructor, which
    // would stop the library, does not run.
    EXPECT_EQ(failureText([] { AutoInitializer scope; }), "!bInitialized_");
    expectStarted(true);
}

TEST_F(LibraryLifecycleTest, AutoInitializerSwallowsTheFailureOfAStopAlreadyDone)
{
    EXPECT_EQ(failureText([] {
                  AutoInitializer scope;
                  // The stop in the destructor of `scope` is now refused. An exception leaving a
                  // destructor normally ends the process, so it has to be kept inside.
                  Library::terminate();
              }),
              "no exception");
    expectStarted(false);
}

} // namespace
} // namespace OskanTest
