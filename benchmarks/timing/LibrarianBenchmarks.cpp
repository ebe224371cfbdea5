// Librarian lookups with 100 and 10,000 registered types: by metadata (the newest version and
// an exact version, both ordered-map searches) and by client identifier (a walk in registration
// order; the benchmark asks for the last registered type, the walk's worst case).
#include "support/Reporting.h"
#include "support/SumNode.h"

#include <oskan/core/Allocation.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>

#include <string>

namespace OskanBench {
namespace {

using Oskan::DataFlow::Node;
using Oskan::DataFlow::NodeLibrarian;
using Oskan::DataFlow::NodeMetaData;
using Oskan::DataFlow::NodeTargetType;
using Oskan::DataFlow::String;

constexpr unsigned kVersionsPerType = 4;
const char* const kVendor = "Oskan Imaging Systems";
const char* const kNameSpace = "image.filters";

// Every factory hands out this one node, so that a lookup measures the librarian alone.
Node* sharedNode(NodeTargetType)
{
    static SumNode node(0);
    return &node;
}

String typeName(std::size_t type)
{
    return String(("GaussianBlur" + std::to_string(type)).c_str());
}

String clientID(std::size_t record)
{
    return String(("client." + std::to_string(record)).c_str());
}

// Registers `records` records: records / 4 types with the versions 1 to 4 each.
void registerTypes(std::size_t records)
{
    NodeLibrarian* librarian = NodeLibrarian::Instance();
    librarian->clearAll();
    for (std::size_t record = 0; record < records; ++record)
    {
        const unsigned version = unsigned(record % kVersionsPerType) + 1;
        librarian->add(sharedNode, OSKAN_NEW NodeMetaData(typeName(record / kVersionsPerType), kNameSpace, kVendor,
                                                          version, "A blur", clientID(record)));
    }
}

std::size_t middleType(std::size_t records)
{
    return records / kVersionsPerType / 2;
}

// Times `lookup` on a librarian holding state.range(0) records, after checking that it finds
// the shared node.
template <class Lookup>
void timeLookups(benchmark::State& state, Lookup lookup)
{
    NodeLibrarian& librarian = *NodeLibrarian::Instance();
    if (lookup(librarian) != sharedNode(Oskan::DataFlow::eDefaultTarget))
        state.SkipWithError("the lookup found no node");
    for (auto _ : state)
        benchmark::DoNotOptimize(lookup(librarian));
    librarian.clearAll();
    reportUnits(state, 1);
}

void newestVersion(benchmark::State& state)
{
    const std::size_t records = std::size_t(state.range(0));
    registerTypes(records);
    const NodeMetaData request(typeName(middleType(records)), kNameSpace, kVendor);
    timeLookups(state, [&](NodeLibrarian& librarian) {
        return librarian.createNodeByMetadata(&request, Oskan::DataFlow::eDefaultTarget);
    });
}

void exactVersion(benchmark::State& state)
{
    const std::size_t records = std::size_t(state.range(0));
    registerTypes(records);
    const NodeMetaData request(typeName(middleType(records)), kNameSpace, kVendor, 2, "", "");
    timeLookups(state, [&](NodeLibrarian& librarian) {
        return librarian.createNodeByMetadata(&request, Oskan::DataFlow::eDefaultTarget);
    });
}

void lastClientID(benchmark::State& state)
{
    const std::size_t records = std::size_t(state.range(0));
    registerTypes(records);
    const String request = clientID(records - 1);
    timeLookups(state, [&](NodeLibrarian& librarian) {
        return librarian.createNodeByClientID(request, Oskan::DataFlow::eDefaultTarget);
    });
}

BENCHMARK(newestVersion)->Name("librarian/newest")->ArgName("types")->Arg(100)->Arg(10000)->UseRealTime();
BENCHMARK(exactVersion)->Name("librarian/exact")->ArgName("types")->Arg(100)->Arg(10000)->UseRealTime();
BENCHMARK(lastClientID)->Name("librarian/client_id")->ArgName("types")->Arg(100)->Arg(10000)->UseRealTime();

} // namespace
} // namespace OskanBench
