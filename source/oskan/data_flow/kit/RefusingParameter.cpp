#include <oskan/data_flow/kit/RefusingParameter.h>

namespace Oskan {
namespace DataFlow {
namespace Kit {

// Out of line, so that the class's type and virtual table live in the library for every host.
RefusingParameter::~RefusingParameter() = default;

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
