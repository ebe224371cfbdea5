#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace ImagePipeline {

class CommandLine;

// image_pipeline --graph FILE [input-file]: loads the graph that the document describes (nodes of
// the registered types, their parameters and links) and runs it once, synchronously, from the
// document's sink. The input file, when given, replaces the path of the document's first image
// source; every image sink writes into the output folder as the built-in pipeline's sink does.
// With --save-graph the loaded graph's document is written as well, after those two changes. A
// document that cannot be loaded is a GraphFileError ("<file>: <reason>"), thrown before anything
// is written.
class DocumentGraphRun
{
public:
    // The path a sink writes to, for the path of the input it reads.
    using ResultPath = std::function<std::string(const std::string& inputPath)>;

    DocumentGraphRun(std::ostream& out, ResultPath resultPath);

    // Returns the exit status.
    int run(const CommandLine& options);

private:
    std::ostream& out_;
    ResultPath resultPath_;
};

} // namespace ImagePipeline
