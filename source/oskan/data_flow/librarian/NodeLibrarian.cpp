#include <oskan/data_flow/librarian/NodeLibrarian.h>

#include <oskan/data_flow/ListGrowth.h>
#include <oskan/data_flow/librarian/CreateNodeFunctionNodeFactory.h>
#include <oskan/data_flow/librarian/NodeFactory.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/AllocationSite.h>
#include <oskan/core/Check.h>
#include <oskan/core/ExceptionContext.h>
#include <oskan/core/OskanDeleter.h>
#include <oskan/core/ParameterException.h>

#include <limits>
#include <memory>
#include <new>
#include <string>

namespace Oskan {
namespace DataFlow {

// gMutex_ is defined with the other load-time statics, in DataFlowLibrary.cpp.
NodeLibrarian* NodeLibrarian::gpSingleton_ = nullptr;

namespace {

bool sameType(const NodeMetaData& a, const NodeMetaData& b)
{
    return a.vendor() == b.vendor() && a.nameSpace() == b.nameSpace() && a.name() == b.name();
}

// "record vendor/namespace/name version 2" ("any version" without one): the context of a refusal
// of the record; empty when it cannot be made.
std::string recordContext(const NodeMetaData& record) noexcept
{
    return ExceptionContext::of([&record] {
        const std::string version = record.hasVersion() ? "version " + std::to_string(record.version()) : "any version";
        return "record " + std::string(record.vendor()) + "/" + std::string(record.nameSpace()) + "/" +
               std::string(record.name()) + " " + version;
    });
}

} // namespace

NodeLibrarian* NodeLibrarian::Instance()
{
    OSKAN_CHECK_TEXT(gpSingleton_ != nullptr, "Enforce gpSingleton_ != NULL");
    return gpSingleton_;
}

void NodeLibrarian::Create()
{
    std::lock_guard<std::recursive_mutex> lock(gMutex_);
    OSKAN_CHECK_TEXT(gpSingleton_ == nullptr, "gpSingleton_ == 0");
    gpSingleton_ = OSKAN_NEW NodeLibrarian;
}

void NodeLibrarian::Destroy()
{
    std::lock_guard<std::recursive_mutex> lock(gMutex_);
    OSKAN_CHECK_TEXT(gpSingleton_ != nullptr, "Enforce gpSingleton_ != NULL");
    OSKAN_DELETE(gpSingleton_);
    gpSingleton_ = nullptr;
}

NodeLibrarian::NodeLibrarian() = default;

NodeLibrarian::~NodeLibrarian()
{
    clearAll();
}

void NodeLibrarian::add(NodeFactory* pNodeFactory, NodeMetaData* pMetaData)
{
    OSKAN_CHECK_TEXT(pNodeFactory != nullptr, "Enforce pNodeFactory != NULL");
    OSKAN_CHECK_TEXT(pMetaData != nullptr, "Enforce pMetaData != NULL");
    if (!insert(pNodeFactory, pMetaData))
        refuseDuplicate(pNodeFactory, pMetaData);
}

void NodeLibrarian::add(CreateFunction pCreateFunction, NodeMetaData* pMetaData)
{
    OSKAN_CHECK_TEXT(pCreateFunction != nullptr, "Enforce pCreateFunction != NULL");
    // Checked here as well, before the adapter exists: the check in the other form would leave it.
    OSKAN_CHECK_TEXT(pMetaData != nullptr, "Enforce pMetaData != NULL");
    // The adapter is the librarian's own: released again if registering it fails for memory.
    std::unique_ptr<NodeFactory, OskanDeleter<NodeFactory>> adapter(
        OSKAN_NEW CreateNodeFunctionNodeFactory(pCreateFunction));
    const bool inserted = insert(adapter.get(), pMetaData);
    NodeFactory* pNodeFactory = adapter.release();
    if (!inserted)
        refuseDuplicate(pNodeFactory, pMetaData);
}

NodeLibrarian::const_iterator NodeLibrarian::begin()
{
    return aMetaData_.cbegin();
}

NodeLibrarian::const_iterator NodeLibrarian::end()
{
    return aMetaData_.cend();
}

Node* NodeLibrarian::createNodeByMetadata(const NodeMetaData* pMetaData, NodeTargetType target)
{
    if (pMetaData == nullptr)
        return nullptr;
    NodeFactory* factory = pMetaData->hasVersion() ? findExactVersion(*pMetaData) : findNewestVersion(*pMetaData);
    return factory != nullptr ? factory->create(target) : nullptr;
}

Node* NodeLibrarian::createNodeByClientID(const String& clientID, NodeTargetType target)
{
    OSKAN_CHECK_TEXT(gpSingleton_ != nullptr, "Enforce gpSingleton_ != NULL");
    for (const NodeMetaData* metaData : aMetaData_)
        if (metaData->clientID() == clientID)
            return createNodeByMetadata(metaData, target);
    return nullptr;
}

void NodeLibrarian::clearAll()
{
    // A factory registered for several types goes with the last of its entries.
    for (auto& entry : factoryMap_)
    {
        const FactoryUses::iterator use = factoryUses_.find(entry.second);
        if (--use->second != 0)
            continue;
        factoryUses_.erase(use);
        OSKAN_DELETE(entry.second);
    }
    factoryMap_.clear();
    for (NodeMetaData* metaData : aMetaData_)
        OSKAN_DELETE(metaData);
    aMetaData_.clear();
}

bool NodeLibrarian::insert(NodeFactory* pNodeFactory, NodeMetaData* pMetaData)
{
    const FactoryMap::iterator position = factoryMap_.lower_bound(pMetaData);
    if (position != factoryMap_.end() && !factoryMap_.key_comp()(pMetaData, position->first))
        return false;
    // Everything that allocates comes before the first change that stays.
    OSKAN_ALLOCATING(reserveForAppend(aMetaData_, 1));
    const FactoryUses::iterator use = OSKAN_ALLOCATING(factoryUses_.try_emplace(pNodeFactory, 0)).first;
    try
    {
        OSKAN_ALLOCATING(factoryMap_.emplace_hint(position, pMetaData, pNodeFactory));
    }
    catch (...)
    {
        if (use->second == 0)
            factoryUses_.erase(use);
        throw;
    }
    ++use->second;
    aMetaData_.push_back(pMetaData);
    return true;
}

void NodeLibrarian::refuseDuplicate(NodeFactory* pNodeFactory, NodeMetaData* pMetaData)
{
    // The factory and record of a duplicate are the librarian's to delete, but either may be
    // the very object registered already: that one stays.
    if (factoryUses_.count(pNodeFactory) == 0)
        OSKAN_DELETE(pNodeFactory);
    const std::string context = recordContext(*pMetaData);
    if (factoryMap_.find(pMetaData)->first != pMetaData)
        OSKAN_DELETE(pMetaData);
    throw ParameterException(__FILE__, __LINE__, "!bDuplicate", context.c_str());
}

NodeFactory* NodeLibrarian::findExactVersion(const NodeMetaData& request) const
{
    auto entry = factoryMap_.find(&request);
    return entry != factoryMap_.end() ? entry->second : nullptr;
}

NodeFactory* NodeLibrarian::findNewestVersion(const NodeMetaData& request) const
{
    // The probe sorts after every version of the request's type; the entry just before the
    // first one after it is the newest version, if it is of that type at all.
    NodeMetaData probe(request.name(), request.nameSpace(), request.vendor(), std::numeric_limits<std::uint32_t>::max(),
                       String(), String());
    auto entry = factoryMap_.upper_bound(&probe);
    if (entry == factoryMap_.begin())
        return nullptr;
    --entry;
    return sameType(*entry->first, request) ? entry->second : nullptr;
}

} // namespace DataFlow
} // namespace Oskan
