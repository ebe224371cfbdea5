#pragma once

#include "app/BatchRun.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace ImagePipeline {

class CommandLine;
class Pipeline;
class InterruptWatcher;

// The image_pipeline program. With two or more input files it runs a batch (BatchApplication);
// otherwise its two-run demonstration: starts the framework, registers the node types, builds the
// pipeline, runs it once synchronously and once asynchronously (after changing the blur and
// flushing the graph), prints times, progress and the graph, and writes its images, in the
// input's format, and the graph picture into the output folder, which it creates when it
// writes the first file. Ctrl-C cancels either run; a failure is one line on the error stream
// that names the file. No output replaces the input or anything that is not a regular file
// (OutputGuard): such a run fails before any work. SIGTERM does what Ctrl-C (SIGINT) does; at
// any moment either ends the program with every finished output listed, and no partial file
// (each file is written whole under a temporary name, then renamed).
class DemoApplication
{
public:
    static constexpr int kSuccess = 0;
    static constexpr int kFailure = 1;
    static constexpr int kUsageError = 2;
    // 128 + the signal: SIGINT (Ctrl-C) and SIGTERM.
    static constexpr int kCancelled = 130;
    static constexpr int kTerminated = 143;

    // Told each output file as soon as it is finished, with the watcher of the signals (the
    // tests raise a signal there, at each moment of the run in turn).
    using OutputObserver = std::function<void(const std::string& path, const InterruptWatcher& interrupt)>;

    DemoApplication(std::ostream& out, std::ostream& err);
    void observeOutputs(OutputObserver observer);
    // Told each image of a batch as it starts and ends (its results go to the output observer).
    void observeBatch(BatchRun::Observer observer);
    // True when the output stream is a terminal: a batch then updates one progress line in place.
    void setTerminal(bool terminal) { terminal_ = terminal; }

    // Runs the program with its arguments (without the program name); returns the exit status.
    int run(const std::vector<std::string>& arguments);

private:
    int runWithFramework(const CommandLine& options);
    static void setThreads(const CommandLine& options);
    int runBatch(const CommandLine& options);
    void listTypes();
    void configure(Pipeline& pipeline, const CommandLine& options);
    int runDocument(const CommandLine& options);
    void refuseDestructiveOutputs(Pipeline& pipeline, const CommandLine& options);
    std::string inputCopyPath(const CommandLine& options) const;
    int runDemo(Pipeline& pipeline, const CommandLine& options, const InterruptWatcher& interrupt);
    // False when Ctrl-C cancelled the run.
    bool runFirst(Pipeline& pipeline, const InterruptWatcher& interrupt);
    bool runSecond(Pipeline& pipeline, const InterruptWatcher& interrupt);
    int finish(const InterruptWatcher& interrupt);
    static int cancelledStatus(int signal);
    void addResult(Pipeline& pipeline, const std::string& what);
    void changeForSecondRun(Pipeline& pipeline);
    void reportTimes(Pipeline& pipeline);
    void writeInputCopy(Pipeline& pipeline, const CommandLine& options);
    void writeGraph(Pipeline& pipeline, const CommandLine& options);
    void reportOutputs();
    void addOutput(const std::string& path, const std::string& what);

    std::ostream& out_;
    std::ostream& err_;
    // The input as messages name it: the path the user gave, or "the built-in image".
    std::string inputName_;
    // Of the files written, as ".png": the input's format's.
    std::string extension_ = ".png";
    std::vector<std::pair<std::string, std::string>> outputs_;
    OutputObserver outputObserver_;
    BatchRun::Observer batchObserver_;
    bool terminal_ = false;
    const InterruptWatcher* interrupt_ = nullptr; // while the graph runs
};

} // namespace ImagePipeline
