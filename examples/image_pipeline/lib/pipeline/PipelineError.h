#pragma once

#include <oskan/core/ExceptionBase.h>

#include <string>

namespace ImagePipeline {

// A failure of the pipeline's own (bad data, a node that cannot do its work). Derived from the
// framework's exception base, so that a failure inside an asynchronous frame keeps its class and
// text when the controller stores a copy of it.
class PipelineError : public Oskan::ExceptionBase
{
public:
    explicit PipelineError(const std::string& message);

    Oskan::ExceptionBase* clone() const override;
};

} // namespace ImagePipeline
