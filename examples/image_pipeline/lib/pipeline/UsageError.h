#pragma once

#include <stdexcept>
#include <string>

namespace ImagePipeline {

// A request the program cannot carry out as asked: an unknown option, node or parameter, or a
// malformed value. The program reports it and ends with status 2.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace ImagePipeline
