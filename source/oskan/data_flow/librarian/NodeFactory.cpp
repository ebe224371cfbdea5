#include <oskan/data_flow/librarian/NodeFactory.h>

namespace Oskan {
namespace DataFlow {

NodeFactory::~NodeFactory() = default;

} // namespace DataFlow
} // namespace Oskan
