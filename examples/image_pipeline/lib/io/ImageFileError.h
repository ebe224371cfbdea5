#pragma once

#include "pipeline/PipelineError.h"

#include <string>

namespace ImagePipeline {

// A file that cannot be read or written as an image. `what()` is one line: "<path>: <problem>".
class ImageFileError : public PipelineError
{
public:
    ImageFileError(const std::string& path, const std::string& problem);

    const std::string& path() const { return path_; }
    const std::string& problem() const { return problem_; }

    Oskan::ExceptionBase* clone() const override;

private:
    std::string path_;
    std::string problem_;
};

} // namespace ImagePipeline
