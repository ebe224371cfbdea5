// Lists that take one element (or one range) at a time grow geometrically: over n appends they
// ask for memory about log2(n) times, not n times. Counted with the program's own count of
// tagged allocations, never timed.
#include "allocation_counts/TaggedAllocationCounter.h"
#include "librarian/LibrarianTestTypes.h"
#include "support/LibraryTest.h"
#include "support/TestConnectors.h"
#include "support/TestParameter.h"

#include <oskan/data_flow/kit/ValueParameter.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>

#include <oskan/core/NullDeleter.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace OskanTest {
namespace {

using Oskan::DataFlow::InputConnector;
using Oskan::DataFlow::NodeLibrarian;
using Oskan::DataFlow::ParameterBase;
using Oskan::DataFlow::ParameterSet;

constexpr std::size_t kAppends = 1000;
// Doubling from one place reaches 1,000 places in 11 requests; growing by one place per append
// takes 1,000.
constexpr std::size_t kListRequestsAllowed = 30;

using Growth = LibraryTest;

ParameterSet::Pointer shared(TestParameter& parameter)
{
    return ParameterSet::Pointer(&parameter, Oskan::NullDeleter(), Oskan::OskanAllocator<ParameterBase>());
}

// The count must see the libraries' own requests, or every bound below holds trivially.
TEST_F(Growth, TheCountSeesTheLibrarysRequests)
{
    TestParameter gain("gain");
    ParameterSet::Pointer pointer = shared(gain);
    ParameterSet set;
    const std::size_t before = taggedAllocationsSoFar();
    set.insert(pointer);
    EXPECT_EQ(taggedAllocationsSoFar() - before, 1u) << "the set's first list storage";
}

TEST_F(Growth, ConvertingParametersToConnectorsGrowsTheInputsGeometrically)
{
    TestNode node("Node", 0, 0);
    TestParameter parameter("p");
    std::vector<std::unique_ptr<InputConnector>> created;
    created.reserve(kAppends);
    const std::size_t before = taggedAllocationsSoFar();
    for (std::size_t i = 0; i < kAppends; ++i)
        created.emplace_back(node.convertToConnector(&parameter));
    EXPECT_LE(taggedAllocationsSoFar() - before, kListRequestsAllowed);
    EXPECT_EQ(node.numberOfInputs(), kAppends);
    EXPECT_EQ(node.input(kAppends - 1), created.back().get());
}

// Each input made for a kit parameter is one block of its own; the parameter's list of them grows
// geometrically besides.
TEST_F(Growth, AKitParametersInputsGrowItsListGeometrically)
{
    Oskan::DataFlow::Kit::ValueParameter<int> gain("gain", "", 1);
    const std::size_t before = taggedAllocationsSoFar();
    for (std::size_t i = 0; i < kAppends; ++i)
        gain.createInputConnector(nullptr);
    EXPECT_LE(taggedAllocationsSoFar() - before, kAppends + kListRequestsAllowed);
}

// Each range insert appends one duplicate; beyond the duplicates' own memory, the list asks for
// memory logarithmically often, whether the range comes from another set or from the set itself.
TEST_F(Growth, RangeInsertsGrowTheListGeometrically)
{
    TestParameter gain("gain");
    std::size_t before = taggedAllocationsSoFar();
    gain.duplicate();
    const std::size_t perDuplicate = taggedAllocationsSoFar() - before;
    ASSERT_GT(perDuplicate, 0u);

    for (const bool fromItself : {false, true})
    {
        SCOPED_TRACE(fromItself ? "a range of the set itself" : "a range of another set");
        ParameterSet source;
        source.insert(shared(gain));
        ParameterSet target;
        target.insert(shared(gain));
        const ParameterSet& from = fromItself ? target : source;
        before = taggedAllocationsSoFar();
        for (std::size_t i = 0; i < kAppends; ++i)
            target.insert(from.begin(), from.begin() + 1);
        EXPECT_LE(taggedAllocationsSoFar() - before - kAppends * perDuplicate, kListRequestsAllowed);
        EXPECT_EQ(target.size(), kAppends + 1);
    }
}

// Every registration adds the same number of map entries; the list of records in registration
// order grows geometrically.
TEST_F(Growth, RegisteringTypesGrowsTheRegistrationListGeometrically)
{
    DestructionCounts counts;
    std::vector<CountingFactory*> factories;
    std::vector<CountingMetaData*> records;
    for (std::size_t i = 0; i < kAppends; ++i)
    {
        factories.push_back(newFactory("node", counts));
        records.push_back(newRecord("T" + String(std::to_string(i).c_str()), 1u, "", counts));
    }
    NodeLibrarian& librarian = *NodeLibrarian::Instance();
    // The first registration asks for the list's first storage and for its entries.
    std::size_t before = taggedAllocationsSoFar();
    librarian.add(factories[0], records[0]);
    const std::size_t perEntry = taggedAllocationsSoFar() - before - 1;

    before = taggedAllocationsSoFar();
    for (std::size_t i = 1; i < kAppends; ++i)
        librarian.add(factories[i], records[i]);
    EXPECT_LE(taggedAllocationsSoFar() - before - (kAppends - 1) * perEntry, kListRequestsAllowed);
    EXPECT_EQ(librarian.end() - librarian.begin(), std::ptrdiff_t(kAppends));

    // While `counts` lives, which the factories and records count their destruction in.
    librarian.clearAll();
    EXPECT_EQ(counts.factories, int(kAppends));
    EXPECT_EQ(counts.records, int(kAppends));
}

} // namespace
} // namespace OskanTest
