/*
 * Turns an exception into one line of text, choosing by its dynamic type between write() with an
 * optional context and plain what().
 */
#include <oskan/data_flow/kit/ExceptionDescription.h>

#include <oskan/core/ExceptionBase.h>
#include <oskan/core/LocatedException.h>

#include <sstream>

namespace Oskan {
namespace DataFlow {
namespace Kit {

std::string describeException(const std::exception& exception)
{
    const auto* ours = dynamic_cast<const ExceptionBase*>(&exception);
    if (ours == nullptr)
        return exception.what();
    std::ostringstream line;
    ours->write(line);
    const auto* located = dynamic_cast<const LocatedException*>(ours);
    // An empty context adds nothing, so the line never ends in bare parentheses.
    if (located != nullptr && *located->context() != '\0')
        line << " (" << located->context() << ")";
    return line.str();
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
