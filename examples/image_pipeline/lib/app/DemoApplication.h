#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace ImagePipeline {

class CommandLine;
class Pipeline;
class InterruptFlag;

// The image_pipeline program: starts the framework, registers the node types, builds the
// pipeline, runs it once synchronously and once asynchronously (after changing the blur and
// flushing the graph), prints times, progress and the graph, and writes its images and the
// graph picture into the output folder.
class DemoApplication
{
public:
    static constexpr int kSuccess = 0;
    static constexpr int kFailure = 1;
    static constexpr int kUsageError = 2;
    static constexpr int kCancelled = 130;

    DemoApplication(std::ostream& out, std::ostream& err);

    // Runs the program with its arguments (without the program name); returns the exit status.
    int run(const std::vector<std::string>& arguments);

private:
    int runWithFramework(const CommandLine& options);
    void listTypes();
    void configure(Pipeline& pipeline, const CommandLine& options);
    int runDemo(Pipeline& pipeline, const CommandLine& options, const InterruptFlag& interrupt);
    void runFirst(Pipeline& pipeline);
    bool runSecond(Pipeline& pipeline, const InterruptFlag& interrupt);
    void changeForSecondRun(Pipeline& pipeline);
    void reportTimes(Pipeline& pipeline);
    void writeInputCopy(Pipeline& pipeline, const CommandLine& options);
    void writeGraph(Pipeline& pipeline, const CommandLine& options);
    void reportOutputs();
    void addOutput(const std::string& path, const std::string& what);

    std::ostream& out_;
    std::ostream& err_;
    std::vector<std::pair<std::string, std::string>> outputs_;
};

} // namespace ImagePipeline
