#include "failure/SweepFixtures.h"

#include <oskan/data_flow/DataFlow.h>

#include <oskan/core/Core.h>

#include <memory>

namespace OskanTest {

// The library offers no way back from a start that failed after it made the node registry (the
// registry stays, so every later initialize fails); the test removes the registry as terminate
// would, through the private member that terminate calls. An explicit instantiation may name a
// private member.
void removeNodeRegistry();

// The friend is defined inside the template, so instantiating the class is what defines the
// namespace function. The declaration above is still needed: the function takes no arguments, so a
// call could not find a friend that is named only in here.
template <void (*Terminate)()>
struct NodeRegistryRemover
{
    friend void removeNodeRegistry() { Terminate(); }
};
// A second instantiation with another argument would define removeNodeRegistry twice.
template struct NodeRegistryRemover<&Oskan::DataFlow::Node::terminateNodeMaps>;

namespace {

using Oskan::DataFlow::CreateNodeFunctionNodeFactory;
using Oskan::DataFlow::Library;
using Oskan::DataFlow::NodeFactory;
using Oskan::DataFlow::NodeLibrarian;
using Oskan::DataFlow::NodeMetaData;
using Oskan::DataFlow::NodeTargetType;

const NodeTargetType kTarget = static_cast<NodeTargetType>(1);

// The node comes from plain new and belongs to whoever asked for it: lookUp releases it with
// delete, addType through a unique_ptr.
Node* makeLibraryNode(NodeTargetType)
{
    return new TestNode(longName("node made by the librarian"), 0, 0);
}

// A record of the type `stem`, with long texts everywhere, made with the core allocation.
NodeMetaData* newRecord(const char* stem, unsigned int version)
{
    // Two calls with the same stem and version give records equal in every text, which
    // addDuplicate relies on. A record that the librarian did not take has to go back through
    // OSKAN_DELETE, the counterpart of this allocation.
    return OSKAN_NEW NodeMetaData(longName(stem), longName("namespace"), longName("vendor"), version,
                                  longName("description"), longName(stem) + " client");
}

std::size_t registeredCount()
{
    NodeLibrarian* librarian = NodeLibrarian::Instance();
    return static_cast<std::size_t>(librarian->end() - librarian->begin());
}

// The name is built outside the attempt because the check needs it; the other texts are built
// inside, so their allocations are part of what may fail. The pointer is assigned only after
// make_unique returns, hence null after a failure.
void constructRecord(Attempt& attempt, bool complete)
{
    const String name = longName("constructed record");
    std::unique_ptr<NodeMetaData> made;
    const Outcome outcome = attempt.run([&] {
        made = complete ? std::make_unique<NodeMetaData>(name, longName("ns"), longName("vendor"), 3,
                                                         longName("description"), longName("client"))
                        : std::make_unique<NodeMetaData>(name, longName("ns"), longName("vendor"));
    });
    expectOutward(outcome);
    if (outcome == Outcome::Completed)
    {
        EXPECT_EQ(made->name(), name);
    }
    else
    {
        EXPECT_EQ(made.get(), nullptr);
    }
}

void copyRecord(Attempt& attempt)
{
    const NodeMetaData original(longName("copied record"), longName("ns"), longName("vendor"), 2,
                                longName("description"), longName("client"));
    std::unique_ptr<NodeMetaData> copy;
    const Outcome outcome = attempt.run([&] { copy = std::make_unique<NodeMetaData>(original); });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
        return;
    EXPECT_EQ(copy->name(), original.name());
    EXPECT_EQ(copy->clientID(), original.clientID());
    EXPECT_EQ(copy->version(), 2u);
}

// Assignment is held to all or nothing: after a failure each compared field must still have its
// old value, not a mix of old and new.
void assignRecord(Attempt& attempt)
{
    // The source's texts are the longer ones, so that assigning each of them allocates.
    const NodeMetaData source(longName("source record, longer"), longName("source namespace, longer"),
                              longName("source vendor, longer"), 2, longName("source description"),
                              longName("source client"));
    // Built without a version while the source has version 2, so hasVersion also tells the two
    // states apart.
    NodeMetaData target(longName("target record"), longName("target ns"), longName("target vendor"));
    const NodeMetaData before(target);
    const Outcome outcome = attempt.run([&] { target = source; });
    expectOutward(outcome);
    const NodeMetaData& expected = outcome == Outcome::Completed ? source : before;
    EXPECT_EQ(target.name(), expected.name());
    EXPECT_EQ(target.nameSpace(), expected.nameSpace());
    EXPECT_EQ(target.vendor(), expected.vendor());
    EXPECT_EQ(target.hasVersion(), expected.hasVersion());
    EXPECT_EQ(target.description(), expected.description());
    EXPECT_EQ(target.clientID(), expected.clientID());
}

// Both forms of add. After an allocation failure nothing is registered, and what the caller
// passed in is still the caller's.
void addType(Attempt& attempt, bool withFactory)
{
    NodeLibrarian* librarian = NodeLibrarian::Instance();
    librarian->add(makeLibraryNode, newRecord("registered first", 1));
    NodeFactory* factory = withFactory ? OSKAN_NEW CreateNodeFunctionNodeFactory(makeLibraryNode) : nullptr;
    NodeMetaData* record = newRecord("registered second", 1);
    const Outcome outcome = attempt.run([&] {
        if (withFactory)
            librarian->add(factory, record);
        else
            librarian->add(makeLibraryNode, record);
    });
    expectOutward(outcome);
    if (outcome != Outcome::Completed)
    {
        EXPECT_EQ(registeredCount(), 1u);
        OSKAN_DELETE(record);
        // The failed add left no use of the factory behind: handed in again with a duplicate
        // record, it is the librarian's to delete with that record (the sweep counts the blocks).
        if (withFactory)
        {
            EXPECT_THROW(librarian->add(factory, newRecord("registered first", 1)), Oskan::ParameterException);
        }
        return;
    }
    ASSERT_EQ(registeredCount(), 2u);
    EXPECT_EQ(*(librarian->begin() + 1), record);
    std::unique_ptr<Node> made(librarian->createNodeByMetadata(record, kTarget));
    EXPECT_NE(made.get(), nullptr);
}

// The refusal is caught inside the attempt, so a refused duplicate counts as Completed and only an
// allocation failure gives another outcome. That is why refused must match Completed exactly.
void addDuplicate(Attempt& attempt)
{
    NodeLibrarian* librarian = NodeLibrarian::Instance();
    librarian->add(makeLibraryNode, newRecord("registered once", 1));
    NodeFactory* factory = OSKAN_NEW CreateNodeFunctionNodeFactory(makeLibraryNode);
    NodeMetaData* duplicate = newRecord("registered once", 1);
    bool refused = false;
    const Outcome outcome = attempt.run([&] {
        try
        {
            librarian->add(factory, duplicate);
        }
        catch (const Oskan::ParameterException& exception)
        {
            refused = true;
            EXPECT_STREQ(exception.text(), "!bDuplicate");
        }
    });
    expectOutward(outcome);
    EXPECT_EQ(registeredCount(), 1u);
    // A refused duplicate is deleted by the librarian; after an allocation failure it is the caller's.
    EXPECT_EQ(refused, outcome == Outcome::Completed);
    // Deleting after a refusal would free both objects a second time.
    if (!refused)
    {
        OSKAN_DELETE(factory);
        OSKAN_DELETE(duplicate);
    }
}

enum class Lookup
{
    Newest,
    ExactVersion,
    ClientID
};

// The three keys are made before the attempt, leaving only the search and the making of the node
// inside it. One type is registered, with version 2, and each kind of key has to lead to it.
void lookUp(Attempt& attempt, Lookup lookup)
{
    NodeLibrarian* librarian = NodeLibrarian::Instance();
    NodeMetaData* registered = newRecord("looked-up type", 2);
    librarian->add(makeLibraryNode, registered);
    // Carries no version, which makes the lookup ask for the newest one.
    const NodeMetaData newest(registered->name(), registered->nameSpace(), registered->vendor());
    const NodeMetaData exact(*registered);
    const String clientID = registered->clientID();
    Node* made = nullptr;
    const Outcome outcome = attempt.run([&] {
        switch (lookup)
        {
        case Lookup::Newest:
            made = librarian->createNodeByMetadata(&newest, kTarget);
            break;
        case Lookup::ExactVersion:
            made = librarian->createNodeByMetadata(&exact, kTarget);
            break;
        case Lookup::ClientID:
            made = librarian->createNodeByClientID(clientID, kTarget);
            break;
        }
    });
    expectOutward(outcome);
    // The pointer is set only when the call returns, so a failure leaves it null and there is no
    // node to release.
    EXPECT_EQ(made != nullptr, outcome == Outcome::Completed);
    delete made;
    EXPECT_EQ(registeredCount(), 1u);
}

// Finds out by trying: constructing a node throws InternalException when there is no registry. The
// probe is destroyed on return, and exceptions of other types pass through to the caller.
bool nodeRegistryExists()
{
    try
    {
        TestNode probe(longName("registry probe"), 0, 0);
        return true;
    }
    catch (const Oskan::InternalException&)
    {
        return false;
    }
}

void initializeLibrary(Attempt& attempt)
{
    // The library is already running when the case begins, so it has to be stopped before a start
    // can be attempted.
    Library::terminate();
    const Outcome outcome = attempt.run([] { Library::initialize(); });
    expectOutward(outcome);
    if (outcome == Outcome::Completed)
    {
        EXPECT_TRUE(Library::isInitialized());
        EXPECT_EQ(registeredCount(), 0u);
        return;
    }
    EXPECT_FALSE(Library::isInitialized());
    EXPECT_EQ(internalErrorText([] { NodeLibrarian::Instance(); }), "Enforce gpSingleton_ != NULL");
    // A start can fail at two stages. If it failed before the registry was made, the probe finds
    // none and there is nothing to remove; if it failed later, the registry is still there.
    if (nodeRegistryExists())
    {
        // The librarian failed: the registry made before it stays, and blocks the next start.
        EXPECT_EQ(internalErrorText([] { Library::initialize(); }), "!pIndexMap_");
        // Without this the initialize below would fail with the same "!pIndexMap_" error.
        removeNodeRegistry();
    }
    // Runs after a failed attempt only, since the completed branch has returned, and gives later
    // cases a working library.
    Library::initialize();
}

} // namespace

std::vector<SweepCase> librarianSweepCases()
{
    return {
        {"NodeMetaData construction", [](Attempt& a) { constructRecord(a, true); }},
        {"NodeMetaData construction without a version", [](Attempt& a) { constructRecord(a, false); }},
        {"NodeMetaData copy", copyRecord},
        {"NodeMetaData assignment", assignRecord},
        {"NodeLibrarian::add with a factory", [](Attempt& a) { addType(a, true); }},
        {"NodeLibrarian::add with a create function", [](Attempt& a) { addType(a, false); }},
        {"NodeLibrarian::add of a duplicate", addDuplicate},
        {"NodeLibrarian::createNodeByMetadata, newest", [](Attempt& a) { lookUp(a, Lookup::Newest); }},
        {"NodeLibrarian::createNodeByMetadata, exact", [](Attempt& a) { lookUp(a, Lookup::ExactVersion); }},
        {"NodeLibrarian::createNodeByClientID", [](Attempt& a) { lookUp(a, Lookup::ClientID); }},
        {"Library::initialize", initializeLibrary},
    };
}

} // namespace OskanTest
