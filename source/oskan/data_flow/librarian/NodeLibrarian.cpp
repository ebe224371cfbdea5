#include <oskan/data_flow/librarian/NodeLibrarian.h>

#include <oskan/data_flow/librarian/CreateNodeFunctionNodeFactory.h>
#include <oskan/data_flow/librarian/NodeFactory.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/AllocationSite.h>
#include <oskan/core/Check.h>
#include <oskan/core/ParameterException.h>

#include <limits>
#include <new>

namespace Oskan {
namespace DataFlow {

// gMutex_ is defined with the other load-time statics, in DataFlowLibrary.cpp.
NodeLibrarian* NodeLibrarian::gpSingleton_ = nullptr;

namespace {

bool sameType(const NodeMetaData& a, const NodeMetaData& b)
{
    return a.vendor() == b.vendor() && a.nameSpace() == b.nameSpace() && a.name() == b.name();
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
    // Room in the list first, so that the append below cannot fail after the map took the entry.
    OSKAN_ALLOCATING(aMetaData_.reserve(aMetaData_.size() + 1));
    if (!OSKAN_ALLOCATING(factoryMap_.emplace(pMetaData, pNodeFactory)).second)
    {
        OSKAN_DELETE(pNodeFactory);
        OSKAN_DELETE(pMetaData);
        throw ParameterException(__FILE__, __LINE__, "!bDuplicate");
    }
    aMetaData_.push_back(pMetaData);
}

void NodeLibrarian::add(CreateFunction pCreateFunction, NodeMetaData* pMetaData)
{
    OSKAN_CHECK_TEXT(pCreateFunction != nullptr, "Enforce pCreateFunction != NULL");
    NodeFactory* factory = OSKAN_NEW CreateNodeFunctionNodeFactory(pCreateFunction);
    try
    {
        add(factory, pMetaData);
    }
    catch (const std::bad_alloc&)
    {
        // Out of memory before anything was registered: the factory made here is released; the
        // record stays the caller's, as with the other form. (A refused duplicate has deleted
        // both already.)
        OSKAN_DELETE(factory);
        throw;
    }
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
    for (auto& entry : factoryMap_)
        OSKAN_DELETE(entry.second);
    factoryMap_.clear();
    for (NodeMetaData* metaData : aMetaData_)
        OSKAN_DELETE(metaData);
    aMetaData_.clear();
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
    NodeMetaData probe(request.name(), request.nameSpace(), request.vendor(),
                       std::numeric_limits<std::uint32_t>::max(), String(), String());
    auto entry = factoryMap_.upper_bound(&probe);
    if (entry == factoryMap_.begin())
        return nullptr;
    --entry;
    return sameType(*entry->first, request) ? entry->second : nullptr;
}

} // namespace DataFlow
} // namespace Oskan
