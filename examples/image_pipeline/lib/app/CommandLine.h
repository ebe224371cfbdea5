#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ImagePipeline {

// The options of the image_pipeline program. parse throws UsageError for anything it does not
// understand.
class CommandLine
{
public:
    static CommandLine parse(const std::vector<std::string>& arguments);
    static const char* usage();

    // Empty for the built-in image.
    std::string inputPath;
    std::string outputDirectory = "out";
    // "node.parameter=value", in the order given.
    std::vector<std::string> settings;
    // --graph: the document whose graph runs instead of the built-in pipeline; empty for none.
    std::string graphPath;
    // --save-graph: where the graph's document is written; empty for nowhere.
    std::string saveGraphPath;
    // 0 leaves the framework's default.
    std::size_t threads = 0;
    bool listTypes = false;
    bool help = false;
};

} // namespace ImagePipeline
