/*
 * Copies the message text into the framework's exception base and supplies the heap copy that
 * preserves the `PipelineError` type.
 */
#include "pipeline/PipelineError.h"

#include <oskan/core/Allocation.h>

namespace ImagePipeline {

PipelineError::PipelineError(const std::string& message) : Oskan::ExceptionBase(message.c_str()) {}

Oskan::ExceptionBase* PipelineError::clone() const
{
    // The copy is a new object that the caller must release.
    return OSKAN_NEW PipelineError(*this);
}

} // namespace ImagePipeline
