#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ImagePipeline {

// The options of the image_pipeline program. parse throws UsageError for anything it does not
// understand.
class CommandLine
{
public:
    static CommandLine parse(const std::vector<std::string>& arguments);
    static std::string usage();
    // The memory bound of a batch without --memory-limit: half the machine's physical memory.
    static std::uint64_t defaultMemoryLimitMib();

    // Two or more inputs make a batch: each image processed once into the output folder.
    bool isBatch() const { return inputPaths.size() >= 2; }

    // Every input file, in the order given.
    std::vector<std::string> inputPaths;
    // The one input of the demonstration; empty for the built-in image and in a batch.
    std::string inputPath;
    std::string outputDirectory = "out";
    // "node.parameter=value", in the order given.
    std::vector<std::string> settings;
    // --graph: the document whose graph runs instead of the built-in pipeline; empty for none.
    std::string graphPath;
    // --save-graph: where the graph's document is written; empty for nowhere.
    std::string saveGraphPath;
    // 0: the framework's default (2) in the demonstration, every available CPU in a batch.
    std::size_t threads = 0;
    // --memory-limit, in MiB: what the images a batch runs at once may need together.
    std::uint64_t memoryLimitMib = defaultMemoryLimitMib();
    bool listTypes = false;
    bool help = false;
};

} // namespace ImagePipeline
