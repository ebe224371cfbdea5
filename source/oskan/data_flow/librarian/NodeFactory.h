#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/librarian/NodeTargetType.h>

namespace Oskan {
namespace DataFlow {

class Node;

/// Makes nodes of one node type. Registered with the librarian, which then owns it; make it
/// with OSKAN_NEW.
class OSKAN_DATA_FLOW_EXPORT NodeFactory
{
public:
    /// A factory.
    NodeFactory() = default;
    /// A copy.
    NodeFactory(const NodeFactory&) = default;
    /// Copies nothing but what a derived class adds.
    NodeFactory& operator=(const NodeFactory&) = default;
    /// Destroys the factory; the nodes it made are not touched.
    virtual ~NodeFactory();

    /// A new node for `target`, owned by the caller; may be null.
    virtual Node* create(NodeTargetType target) = 0;
};

} // namespace DataFlow
} // namespace Oskan
