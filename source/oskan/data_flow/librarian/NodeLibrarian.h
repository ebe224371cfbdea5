#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/ForeignText.h>
#include <oskan/data_flow/String.h>
#include <oskan/data_flow/librarian/NodeMetaDataSorter.h>
#include <oskan/data_flow/librarian/NodeTargetType.h>

#include <oskan/core/OskanAllocator.h>

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace Oskan {
namespace DataFlow {

class Library;
class Node;
class NodeFactory;
class NodeMetaData;

/// The process-wide registry of node types. Owns every factory and metadata record registered
/// with it (both must come from the core allocation); the nodes it creates belong to the caller.
/// Created by Library::initialize and destroyed by Library::terminate. Register types from one
/// thread at a time, while no other thread uses the librarian.
class OSKAN_DATA_FLOW_EXPORT NodeLibrarian
{
public:
    /// A function that makes a node for a target; the caller owns the node.
    using CreateFunction = Node* (*)(NodeTargetType);
    /// The registered records, in registration order.
    using MetaDataList = std::vector<NodeMetaData*, OskanAllocator<NodeMetaData*>>;
    /// An iterator over the registered records.
    using const_iterator = MetaDataList::const_iterator;

    /// The librarian; throws InternalException "Enforce gpSingleton_ != NULL" when the library
    /// is not started.
    static NodeLibrarian* Instance();

    /// Deletes every registered factory and record.
    ~NodeLibrarian();
    NodeLibrarian(const NodeLibrarian&) = delete;
    NodeLibrarian& operator=(const NodeLibrarian&) = delete;

    /// Registers a node type and takes ownership of both. A record equivalent to a registered one
    /// (same vendor, namespace, name and version; see NodeMetaDataSorter) is a duplicate: the
    /// new factory and record are deleted and a ParameterException "!bDuplicate" is thrown,
    /// except for one that is itself registered already (the same object passed again), which
    /// stays. One factory may be registered for several types; it is deleted once. A null
    /// argument throws InternalException "Enforce pNodeFactory != NULL" or "Enforce pMetaData !=
    /// NULL" before anything is allocated or deleted. When memory runs out, nothing is
    /// registered, std::bad_alloc passes on and the factory and record stay the caller's (the
    /// second form releases the factory it made).
    void add(NodeFactory* pNodeFactory, NodeMetaData* pMetaData);
    /// Registers a node type made by a create function, through a CreateNodeFunctionNodeFactory;
    /// as the other add. A null function throws InternalException "Enforce pCreateFunction != NULL".
    void add(CreateFunction pCreateFunction, NodeMetaData* pMetaData);

    /// The first registered record, in registration order.
    const_iterator begin();
    /// The end of the registered records.
    const_iterator end();

    /// A node of the type with exactly this identity, or, for a record without a version, of
    /// the newest registered version of its vendor, namespace and name. Null when none matches
    /// (or `pMetaData` is null). `target` goes to the factory unchanged.
    Node* createNodeByMetadata(const NodeMetaData* pMetaData, NodeTargetType target);
    /// A node of the first registered type with this client identifier, or null.
    Node* createNodeByClientID(const String& clientID, NodeTargetType target);
    /// As createNodeByClientID(const String&, NodeTargetType), for an identifier given as
    /// std::string or std::string_view.
    template <class Text, detail::IfForeignText<Text> = 0>
    Node* createNodeByClientID(const Text& clientID, NodeTargetType target)
    {
        return createNodeByClientID(toString(clientID), target);
    }

    /// Deletes every registered factory and record; the librarian stays usable.
    void clearAll();

private:
    friend class Library;

    using FactoryMap = std::map<NodeMetaData*, NodeFactory*, NodeMetaDataSorter,
                                OskanAllocator<std::pair<NodeMetaData* const, NodeFactory*>>>;
    using FactoryUses = std::map<const NodeFactory*, std::size_t, std::less<const NodeFactory*>,
                                 OskanAllocator<std::pair<const NodeFactory* const, std::size_t>>>;

    NodeLibrarian();

    static void Create();
    static void Destroy();

    // Registers the pair unless an equivalent record is registered (then false, nothing changed
    // and nothing deleted). Throws only for memory, with nothing changed.
    bool insert(NodeFactory* pNodeFactory, NodeMetaData* pMetaData);
    // Deletes what of a duplicate's factory and record is not registered, then throws.
    [[noreturn]] void refuseDuplicate(NodeFactory* pNodeFactory, NodeMetaData* pMetaData);
    NodeFactory* findExactVersion(const NodeMetaData& request) const;
    NodeFactory* findNewestVersion(const NodeMetaData& request) const;

    FactoryMap factoryMap_;
    MetaDataList aMetaData_;
    // How many registered types each factory serves, so that a factory registered for several
    // is deleted once and a duplicate never deletes a registered one.
    FactoryUses factoryUses_;

    static NodeLibrarian* gpSingleton_;
    static std::recursive_mutex gMutex_;
};

} // namespace DataFlow
} // namespace Oskan
