#pragma once

#include <string>

namespace ImagePipeline {

// Renders a DOT file to PNG with GraphViz's `dot` program, when it is installed.
class GraphvizRenderer
{
public:
    // True when an executable `dot` is on the PATH.
    static bool available();
    // Runs `dot -Tpng`; the PNG appears under its name only when dot succeeded, and replaces
    // only a regular file (BinaryFile::requireReplaceable). Returns an empty string on success,
    // else the problem.
    static std::string render(const std::string& dotPath, const std::string& pngPath);
};

} // namespace ImagePipeline
