#pragma once

#include <stdexcept>
#include <string>

namespace ImagePipeline {

// A file whose content cannot be an image the pipeline reads: a header that is cut short or
// contradicts itself, or a kind of image it does not support. The text is the problem alone
// ("truncated PNG: ..."); ImageFile adds the file's name.
class MalformedImage : public std::runtime_error
{
public:
    explicit MalformedImage(const std::string& problem) : std::runtime_error(problem) {}
};

} // namespace ImagePipeline
