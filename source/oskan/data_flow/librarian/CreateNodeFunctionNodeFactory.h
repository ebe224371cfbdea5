#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/librarian/NodeFactory.h>

namespace Oskan {
namespace DataFlow {

/// A node factory that forwards to a plain create function. NodeLibrarian::add makes one for a
/// create function.
class OSKAN_DATA_FLOW_EXPORT CreateNodeFunctionNodeFactory : public NodeFactory
{
public:
    /// A function that makes a node for a target; the caller owns the node.
    using CreateFunction = Node* (*)(NodeTargetType);

    /// A factory that calls `pCreateFunction`; the function is stored unchecked.
    explicit CreateNodeFunctionNodeFactory(CreateFunction pCreateFunction);
    /// A factory of the same function.
    CreateNodeFunctionNodeFactory(const CreateNodeFunctionNodeFactory&) = default;
    /// Takes over the function.
    CreateNodeFunctionNodeFactory& operator=(const CreateNodeFunctionNodeFactory&) = default;
    /// Destroys the factory.
    ~CreateNodeFunctionNodeFactory() override;

    /// The function's node for `target`, handed on unchanged.
    Node* create(NodeTargetType target) override;

private:
    CreateFunction pCreateFunction_;
};

} // namespace DataFlow
} // namespace Oskan
