/*
 * Adapts a plain create function to the NodeFactory interface; each create() call goes straight
 * through the stored pointer, which must not be null by then.
 */
#include <oskan/data_flow/librarian/CreateNodeFunctionNodeFactory.h>

namespace Oskan {
namespace DataFlow {

CreateNodeFunctionNodeFactory::CreateNodeFunctionNodeFactory(CreateFunction pCreateFunction)
    : pCreateFunction_(pCreateFunction)
{}

CreateNodeFunctionNodeFactory::~CreateNodeFunctionNodeFactory() = default;

Node* CreateNodeFunctionNodeFactory::create(NodeTargetType target)
{
    return pCreateFunction_(target);
}

} // namespace DataFlow
} // namespace Oskan
