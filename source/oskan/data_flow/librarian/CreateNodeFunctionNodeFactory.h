#pragma once

#include <oskan/data_flow/Export.h>
#include <oskan/data_flow/librarian/NodeFactory.h>

namespace Oskan {
namespace DataFlow {

// A node factory that forwards to a plain create function.
class OSKAN_DATA_FLOW_EXPORT CreateNodeFunctionNodeFactory : public NodeFactory
{
public:
    using CreateFunction = Node* (*)(NodeTargetType);

    // The function is stored unchecked.
    explicit CreateNodeFunctionNodeFactory(CreateFunction pCreateFunction);
    CreateNodeFunctionNodeFactory(const CreateNodeFunctionNodeFactory&) = default;
    CreateNodeFunctionNodeFactory& operator=(const CreateNodeFunctionNodeFactory&) = default;
    ~CreateNodeFunctionNodeFactory() override;

    Node* create(NodeTargetType target) override;

private:
    CreateFunction pCreateFunction_;
};

} // namespace DataFlow
} // namespace Oskan
