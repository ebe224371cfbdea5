/*
 * Builds the one-line message for the base class from path and problem, and keeps both apart for
 * the accessors.
 */
#include "io/ImageFileError.h"

#include <oskan/core/Allocation.h>

namespace ImagePipeline {

ImageFileError::ImageFileError(const std::string& path, const std::string& problem)
    : PipelineError(path + ": " + problem), path_(path), problem_(problem)
{}

Oskan::ExceptionBase* ImageFileError::clone() const
{
    return OSKAN_NEW ImageFileError(*this);
}

} // namespace ImagePipeline
