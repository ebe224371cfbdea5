/*
 * Recovers a stored failure's own class with a dynamic cast, then throws a new exception object
 * built from it.
 */
#include "pipeline/StoredFailure.h"

#include "io/ImageFileError.h"
#include "pipeline/PipelineError.h"

namespace ImagePipeline {

void throwStoredFailure(const Oskan::ExceptionBase& failure)
{
    if (const auto* fileError = dynamic_cast<const ImageFileError*>(&failure))
        throw ImageFileError(*fileError);
    throw PipelineError(failure.what());
}

} // namespace ImagePipeline
