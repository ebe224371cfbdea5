#pragma once

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/librarian/NodeTargetType.h>

namespace Oskan {
namespace DataFlow {

class Node;

// Makes nodes of one node type. Registered with the librarian, which then owns it.
class OSKAN_DATA_FLOW_EXPORT NodeFactory
{
public:
    NodeFactory() = default;
    NodeFactory(const NodeFactory&) = default;
    NodeFactory& operator=(const NodeFactory&) = default;
    virtual ~NodeFactory();

    // A new node for `target`, owned by the caller; may be null.
    virtual Node* create(NodeTargetType target) = 0;
};

} // namespace DataFlow
} // namespace Oskan
