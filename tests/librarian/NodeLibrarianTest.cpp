/*
 * Checks how the librarian registers node types, finds them again by metadata or client
 * identifier, and who deletes what. Each test registers factories and records that count their own
 * destruction, asks for a node, and compares the name of the node it gets, since that name tells
 * which factory answered. The librarian is reached through one shared instance, so a test that
 * loops over cases clears it before the next case. Ownership is judged from the destruction
 * counters and the core's live block count, which have to be reset or read at the right moment to
 * cover only the call under test.
 */
#include "librarian/LibrarianTestTypes.h"
#include "support/LibraryTest.h"

#include <oskan/data_flow/librarian/NodeLibrarian.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/InternalException.h>
#include <oskan/core/ParameterException.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OskanTest {
namespace {

using Oskan::DataFlow::NodeLibrarian;

// Passed to each lookup made through the fixture; createdName compares it with the target the node
// remembers, so a librarian that dropped or replaced it would fail there.
const NodeTargetType kTarget = static_cast<NodeTargetType>(7);

// Factories and records made here hold a reference to the fixture's counters and write to them
// when destroyed, so none of them may outlive the fixture object.
class NodeLibrarianTest : public LibraryTest
{
protected:
    NodeLibrarian& librarian() { return *NodeLibrarian::Instance(); }

    // Registers the type `name` with a factory whose nodes are named `nodeName`.
    void registerType(const String& name, std::optional<unsigned int> version, const String& clientID,
                      const String& nodeName)
    {
        // Ownership goes to the librarian with this call, even when it throws for a duplicate: it
        // then deletes both new objects itself, so nothing is freed here.
        librarian().add(newFactory(nodeName, counts), newRecord(name, version, clientID, counts));
    }

    // The name of the node created, or "null"; checks that the target was handed on.
    static std::string createdName(Node* created)
    {
        // Takes ownership first, so the node is freed on each path out, also after a failed
        // expectation.
        std::unique_ptr<Node> node(created);
        if (!node)
            return "null";
        // The cast gives null for a node of another class; the check below tests that before it
        // reads the target, because EXPECT_TRUE records a failure and carries on.
        const auto* targetNode = dynamic_cast<const TargetNode*>(node.get());
        EXPECT_TRUE(targetNode != nullptr && targetNode->target() == kTarget);
        return node->name().c_str();
    }

    // Looks a type up through a temporary record used only as a key. With a version it asks for
    // exactly that one; without, for the newest registered.
    std::string createByMetadata(const String& name, std::optional<unsigned int> version)
    {
        // Separate counters keep the request's own destruction out of `counts`. They are declared
        // before the request because its destructor still writes to them, and locals are destroyed
        // in reverse order.
        DestructionCounts requestCounts;
        std::unique_ptr<NodeMetaData> request(version ? new CountingMetaData(name, *version, "", requestCounts)
                                                      : new CountingMetaData(name, requestCounts));
        return createdName(librarian().createNodeByMetadata(request.get(), kTarget));
    }

    std::string createByClientID(const String& clientID)
    {
        return createdName(librarian().createNodeByClientID(clientID, kTarget));
    }

    // Copies the identifiers in the iteration order of the librarian, so comparing the result
    // checks which records are left and also their order.
    std::vector<std::string> registeredClientIDs()
    {
        std::vector<std::string> ids;
        for (auto record = librarian().begin(); record != librarian().end(); ++record)
            ids.push_back((*record)->clientID().c_str());
        return ids;
    }

    DestructionCounts counts;
};

// Stands for a factory that makes no node: the lookups have to hand its null on unchanged.
Node* createNothing(NodeTargetType)
{
    return nullptr;
}

Node* createSharpen(NodeTargetType target)
{
    return new TargetNode("Sharpen", target);
}

// A version is matched exactly, never rounded: with Blur 1 and 3 registered, a request for 2 finds
// nothing. A record without a version answers to version 0, as Sharpen shows, while Blur has
// neither and gives null for 0. Blurry 9 is there to catch a search that takes a longer name for a
// newer Blur.
TEST_F(NodeLibrarianTest, FindsExactVersionsAndTheNewestVersionOfAType)
{
    registerType("Blur", 1u, "blur1", "Blur v1");
    registerType("Blur", 3u, "blur3", "Blur v3");
    registerType("Blurry", 9u, "blurry", "Blurry v9");
    registerType("Sharpen", std::nullopt, "", "Sharpen");
    const struct
    {
        const char* name;
        std::optional<unsigned int> version;
        const char* expected;
    } requests[] = {
        {"Blur", std::nullopt, "Blur v3"},
        {"Blur", 2u, "null"},
        {"Blur", 1u, "Blur v1"},
        {"Blur", 0u, "null"},
        {"Blurr", std::nullopt, "null"}, // the entry before the probe is Blur v3: another type
        {"Bl", std::nullopt, "null"},    // sorts before every registered type
        {"Sharpen", std::nullopt, "Sharpen"},
        {"Sharpen", 0u, "Sharpen"},
        {"Sharpener", std::nullopt, "null"},
    };
    for (const auto& r : requests)
    {
        SCOPED_TRACE(std::string(r.name) + " " + (r.version ? std::to_string(*r.version) : "newest"));
        EXPECT_EQ(createByMetadata(r.name, r.version), r.expected);
    }
    // A null request is answered with a null node, not with an exception.
    EXPECT_EQ(createdName(librarian().createNodeByMetadata(nullptr, kTarget)), "null");
}

// Two records are the same type when vendor, namespace, name and version agree. The client
// identifier does not count, and a missing version equals version 0, in either order of
// registration.
TEST_F(NodeLibrarianTest, DuplicateIdentityDeletesTheNewFactoryAndRecordAndKeepsTheFirst)
{
    const struct
    {
        const char* what;
        std::optional<unsigned int> firstVersion;
        std::optional<unsigned int> secondVersion;
        const char* secondClientID;
        const char* context; // the refused record
    } cases[] = {
        {"version 0 after none", std::nullopt, 0u, "second", "record oskan/filters/Blur version 0"},
        {"none after version 0", 0u, std::nullopt, "", "record oskan/filters/Blur any version"},
        {"client id differs only", 4u, 4u, "second", "record oskan/filters/Blur version 4"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        librarian().clearAll();
        registerType("Blur", c.firstVersion, c.firstVersion ? "first" : "", "first node");
        // Reset only now, after clearAll has deleted the previous case's objects and the first
        // pair is registered, so the counters show just what the refused call deletes.
        counts = DestructionCounts();
        try
        {
            registerType("Blur", c.secondVersion, c.secondClientID, "second node");
            ADD_FAILURE() << "duplicate accepted";
        }
        catch (const Oskan::ParameterException& e)
        {
            EXPECT_STREQ(e.text(), "!bDuplicate");
            EXPECT_STREQ(e.context(), c.context);
        }
        EXPECT_EQ(counts.factories, 1);
        EXPECT_EQ(counts.records, 1);
        // The first record is still the only one. Without a version newRecord drops the
        // identifier, so an empty one is expected in that case.
        EXPECT_EQ(registeredClientIDs(), std::vector<std::string>{c.firstVersion ? "first" : ""});
        EXPECT_EQ(createByMetadata("Blur", std::nullopt), "first node");
    }
}

// Refused before anything is allocated: no block of the core allocation is left behind, the
// create function's adapter included.
TEST_F(NodeLibrarianTest, NullArgumentsAreRefusedAndNothingIsDeleted)
{
    // One valid factory and one valid record serve all the calls. They can be reused because a
    // refused null argument leaves its valid partner with the caller, unlike a refused duplicate.
    CountingFactory* factory = newFactory("node", counts);
    CountingMetaData* record = newRecord("Blur", 1u, "blur", counts);
    const struct
    {
        std::function<void()> add;
        const char* text;
    } cases[] = {
        {[&] { librarian().add(static_cast<NodeFactory*>(nullptr), record); }, "Enforce pNodeFactory != NULL"},
        {[&] { librarian().add(factory, nullptr); }, "Enforce pMetaData != NULL"},
        {[&] { librarian().add(static_cast<NodeLibrarian::CreateFunction>(nullptr), record); },
         "Enforce pCreateFunction != NULL"},
        {[&] { librarian().add(createSharpen, nullptr); }, "Enforce pMetaData != NULL"},
        {[&] { librarian().add(static_cast<NodeLibrarian::CreateFunction>(nullptr), nullptr); },
         "Enforce pCreateFunction != NULL"},
    };
    for (const auto& c : cases)
    {
        // Read anew for each call, so a block left behind is reported against the call that leaked
        // it.
        const std::size_t live = Oskan::Core::liveAllocations();
        try
        {
            c.add();
            ADD_FAILURE() << "accepted: " << c.text;
        }
        catch (const Oskan::InternalException& e)
        {
            EXPECT_STREQ(e.text(), c.text);
        }
        EXPECT_EQ(Oskan::Core::liveAllocations(), live) << c.text;
    }
    EXPECT_EQ(counts.factories, 0);
    EXPECT_EQ(counts.records, 0);
    EXPECT_EQ(librarian().begin(), librarian().end());
    // No call took ownership, so the test still owns both and returns them through the core
    // allocation they came from.
    OSKAN_DELETE(factory);
    OSKAN_DELETE(record);
}

// A duplicate whose factory or record is the very object registered already: what is registered
// stays (and is deleted once, by clearAll); only the objects new to the librarian are deleted,
// and every block of those is released: the live count drops by exactly their blocks.
TEST_F(NodeLibrarianTest, ADuplicateNeverDeletesWhatIsRegistered)
{
    enum Second
    {
        eNewFactorySameRecord,
        eSameFactorySameRecord,
        eSameFactoryEquivalentRecord,
        eFunctionSameRecord
    };
    const struct
    {
        const char* what;
        Second second;
        int factoriesDeleted;
        int recordsDeleted;
        std::size_t blocksReleased;
    } cases[] = {
        {"the same record with a new factory", eNewFactorySameRecord, 1, 0, 1},
        {"the same factory and record", eSameFactorySameRecord, 0, 0, 0},
        {"the same factory with an equivalent record", eSameFactoryEquivalentRecord, 0, 1, 1},
        {"a create function with the same record", eFunctionSameRecord, 0, 0, 0}, // adapter made and released
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        librarian().clearAll();
        counts = DestructionCounts();
        CountingFactory* factory = newFactory("first node", counts);
        CountingMetaData* record = newRecord("Blur", 1u, "first", counts);
        librarian().add(factory, record);
        // Only the first case needs another factory. In the create function case this variable is
        // just the registered factory and is not passed on.
        NodeFactory* secondFactory = c.second == eNewFactorySameRecord ? newFactory("second node", counts) : factory;
        CountingMetaData* secondRecord =
            c.second == eSameFactoryEquivalentRecord ? newRecord("Blur", 1u, "second", counts) : record;
        // Taken after the second objects are made, so they are part of the count: a deleted new
        // factory lowers it by 1, while an adapter made and released within the call leaves it
        // level. The difference is unsigned, so a leak would wrap to a huge number and fail too.
        const std::size_t live = Oskan::Core::liveAllocations();
        try
        {
            if (c.second == eFunctionSameRecord)
                librarian().add(createSharpen, secondRecord);
            else
                librarian().add(secondFactory, secondRecord);
            ADD_FAILURE() << "duplicate accepted";
        }
        catch (const Oskan::ParameterException& e)
        {
            EXPECT_STREQ(e.text(), "!bDuplicate");
        }
        EXPECT_EQ(counts.factories, c.factoriesDeleted);
        EXPECT_EQ(counts.records, c.recordsDeleted);
        EXPECT_EQ(live - Oskan::Core::liveAllocations(), c.blocksReleased);
        EXPECT_EQ(registeredClientIDs(), std::vector<std::string>{"first"});
        EXPECT_EQ(createByMetadata("Blur", 1u), "first node");
        EXPECT_EQ(createByClientID("first"), "first node");

        // Each registered object is now deleted exactly once more. For the new factory with the
        // same record that makes 1 + 1 = 2 factories and 0 + 1 = 1 record.
        librarian().clearAll();
        EXPECT_EQ(counts.factories, c.factoriesDeleted + 1);
        EXPECT_EQ(counts.records, c.recordsDeleted + 1);
    }
}

// One factory object registered for two types serves both, and is deleted once.
TEST_F(NodeLibrarianTest, AFactoryRegisteredForTwoTypesServesBothAndIsDeletedOnce)
{
    CountingFactory* factory = newFactory("shared node", counts);
    librarian().add(factory, newRecord("Blur", 1u, "blur", counts));
    librarian().add(factory, newRecord("Sharpen", 1u, "sharpen", counts));
    registerType("Annotate", 1u, "annotate", "Annotate");
    EXPECT_EQ(createByClientID("blur"), "shared node");
    EXPECT_EQ(createByClientID("sharpen"), "shared node");
    EXPECT_EQ(createByClientID("annotate"), "Annotate");

    librarian().clearAll();
    // Two factories, the shared one and Annotate's, against three records: the shared factory
    // counts once although two records lead to it.
    EXPECT_EQ(counts.factories, 2);
    EXPECT_EQ(counts.records, 3);

    // A duplicate of one of its types must not delete it while the other type holds it.
    factory = newFactory("shared node", counts);
    librarian().add(factory, newRecord("Blur", 1u, "blur", counts));
    librarian().add(factory, newRecord("Sharpen", 1u, "sharpen", counts));
    // Only the new record may go. The factory count stays at the 2 reached before, and the lookup
    // below would use a deleted object if the refusal had freed the shared factory.
    EXPECT_THROW(librarian().add(factory, newRecord("Blur", 1u, "again", counts)), Oskan::ParameterException);
    EXPECT_EQ(counts.factories, 2);
    EXPECT_EQ(createByClientID("sharpen"), "shared node");
}

// Identifiers need not be unique, and the earliest registration wins. The match is exact, so a
// different case or a trailing space finds nothing. The empty identifier first meets the Blur
// record without a version, which then resolves by type to the newest Blur, version 5, and not to
// its own factory.
TEST_F(NodeLibrarianTest, ClientIDLookupWalksTheRecordsInRegistrationOrder)
{
    registerType("Sharpen", 1u, "shared", "Sharpen v1");
    registerType("Blur", 2u, "shared", "Blur v2");
    registerType("Blur", std::nullopt, "", "Blur any");
    registerType("Blur", 5u, "blur5", "Blur v5");
    registerType("Annotate", 1u, "", "Annotate v1");
    EXPECT_EQ(registeredClientIDs(), (std::vector<std::string>{"shared", "shared", "", "blur5", ""}));
    const struct
    {
        const char* clientID;
        const char* expected;
    } lookups[] = {
        {"shared", "Sharpen v1"}, // the first registered of two records with this identifier
        {"", "Blur v5"},          // the record without a version yields its newest version
        {"blur5", "Blur v5"},     {"Shared", "null"}, {"shared ", "null"},
    };
    for (const auto& l : lookups)
    {
        SCOPED_TRACE(l.clientID);
        EXPECT_EQ(createByClientID(l.clientID), l.expected);
    }
}

// The identifier may come as std::string or std::string_view: the same record answers.
TEST_F(NodeLibrarianTest, ClientIDLookupTakesStandardTexts)
{
    registerType("Blur", 5u, "blur5", "Blur v5");
    const std::string clientID = "blur5";
    const std::string_view view = clientID;
    EXPECT_EQ(createdName(librarian().createNodeByClientID(clientID, kTarget)), "Blur v5");
    EXPECT_EQ(createdName(librarian().createNodeByClientID(view, kTarget)), "Blur v5");
    // A mere prefix of a registered identifier does not match.
    EXPECT_EQ(createdName(librarian().createNodeByClientID(std::string("blur"), kTarget)), "null");
}

TEST_F(NodeLibrarianTest, ClearAllDeletesEverythingAndAcceptsTheSameTypesAgain)
{
    registerType("Blur", 1u, "blur1", "Blur v1");
    registerType("Sharpen", std::nullopt, "", "Sharpen");
    librarian().clearAll();
    EXPECT_EQ(counts.factories, 2);
    EXPECT_EQ(counts.records, 2);
    EXPECT_EQ(librarian().begin(), librarian().end());
    EXPECT_EQ(createByClientID("blur1"), "null");
    EXPECT_EQ(createByMetadata("Blur", 1u), "null");

    // Would be refused as a duplicate if clearAll had left the old identity behind.
    registerType("Blur", 1u, "blur1", "Blur v1 again");
    registerType("Sharpen", std::nullopt, "", "Sharpen again");
    EXPECT_EQ(createByClientID("blur1"), "Blur v1 again");
    EXPECT_EQ(createByMetadata("Sharpen", std::nullopt), "Sharpen again");
}

// A plain function is wrapped by the librarian in an adapter of its own. A null from the function
// reaches the caller as it is, so the caller cannot tell it from a type that was not found.
TEST_F(NodeLibrarianTest, CreateFunctionsAreRegisteredAndNullNodesPassThroughBothLookups)
{
    librarian().add(createSharpen, newRecord("Sharpen", 1u, "sharpen", counts));
    librarian().add(createNothing, newRecord("Nothing", 1u, "nothing", counts));
    EXPECT_EQ(createByClientID("sharpen"), "Sharpen");
    EXPECT_EQ(createByMetadata("Sharpen", std::nullopt), "Sharpen");
    EXPECT_EQ(createByClientID("nothing"), "null");
    EXPECT_EQ(createByMetadata("Nothing", 1u), "null");
}

TEST_F(NodeLibrarianTest, EmptyLibrarianFindsNothing)
{
    EXPECT_EQ(createByClientID(""), "null");
    EXPECT_EQ(createByMetadata("Blur", std::nullopt), "null");
    EXPECT_EQ(createByMetadata("Blur", 0u), "null");
}

TEST_F(NodeLibrarianTest, ExceptionsFromAFactoryPassThroughBothLookups)
{
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // returning void and not fit the create function.
    librarian().add([](NodeTargetType) -> Node* { throw Oskan::InternalException("factory", 1, "out of nodes"); },
                    newRecord("Failing", 1u, "failing", counts));
    EXPECT_THROW(createByClientID("failing"), Oskan::InternalException);
    EXPECT_THROW(createByMetadata("Failing", std::nullopt), Oskan::InternalException);
}

TEST_F(NodeLibrarianTest, TerminatingTheLibraryDeletesEveryRegistration)
{
    registerType("Blur", 1u, "blur1", "Blur v1");
    registerType("Blur", 2u, "blur2", "Blur v2");
    librarian().add(createSharpen, newRecord("Sharpen", 1u, "sharpen", counts));
    // Terminated inside the test, while the counters still exist and can be read afterwards.
    Oskan::DataFlow::Library::terminate();
    EXPECT_EQ(counts.factories, 2); // the third factory is the librarian's own adapter
    EXPECT_EQ(counts.records, 3);
}

} // namespace
} // namespace OskanTest
