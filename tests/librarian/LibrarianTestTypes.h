#pragma once

#include <oskan/data_flow/librarian/NodeFactory.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>
#include <oskan/data_flow/librarian/NodeTargetType.h>
#include <oskan/data_flow/nodes/Node.h>

#include <oskan/core/Allocation.h>

#include <optional>

// Node types for registering with the librarian: factories and records that count their
// destruction, and a node that remembers the target it was made for.
namespace OskanTest {

using Oskan::DataFlow::Node;
using Oskan::DataFlow::NodeFactory;
using Oskan::DataFlow::NodeMetaData;
using Oskan::DataFlow::NodeTargetType;
using Oskan::DataFlow::String;

class TargetNode : public Node
{
public:
    TargetNode(const String& name, NodeTargetType target) : Node(name), target_(target) {}

    NodeTargetType target() const { return target_; }

private:
    NodeTargetType target_;
};

struct DestructionCounts
{
    int factories = 0;
    int records = 0;
};

// Makes TargetNodes named `nodeName`.
class CountingFactory : public NodeFactory
{
public:
    CountingFactory(const String& nodeName, DestructionCounts& counts) : nodeName_(nodeName), counts_(counts) {}
    ~CountingFactory() override { ++counts_.factories; }

    Node* create(NodeTargetType target) override { return new TargetNode(nodeName_, target); }

private:
    String nodeName_;
    DestructionCounts& counts_;
};

class CountingMetaData : public NodeMetaData
{
public:
    // Without a version: description and client identifier stay empty.
    CountingMetaData(const String& name, DestructionCounts& counts)
        : NodeMetaData(name, "filters", "oskan"), counts_(counts)
    {}
    CountingMetaData(const String& name, unsigned int version, const String& clientID, DestructionCounts& counts,
                     const String& description = String())
        : NodeMetaData(name, "filters", "oskan", version, description, clientID), counts_(counts)
    {}
    ~CountingMetaData() override { ++counts_.records; }

private:
    DestructionCounts& counts_;
};

// Factories and records are allocated the way the librarian expects: through the core allocation.
inline CountingFactory* newFactory(const String& nodeName, DestructionCounts& counts)
{
    return OSKAN_NEW CountingFactory(nodeName, counts);
}

// A record of the type `name` in namespace "filters" of vendor "oskan"; no version when `version`
// is empty, and then no client identifier either.
inline CountingMetaData* newRecord(const String& name, std::optional<unsigned int> version, const String& clientID,
                                   DestructionCounts& counts)
{
    if (!version)
        return OSKAN_NEW CountingMetaData(name, counts);
    return OSKAN_NEW CountingMetaData(name, *version, clientID, counts);
}

} // namespace OskanTest
