#pragma once

#include <stdexcept>
#include <string>

namespace ImagePipeline {

// A graph document that cannot be read, loaded or written. `what()` is one line:
// "<path>: <reason>".
class GraphFileError : public std::runtime_error
{
public:
    GraphFileError(const std::string& path, const std::string& reason) : std::runtime_error(path + ": " + reason) {}
};

} // namespace ImagePipeline
