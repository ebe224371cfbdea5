#pragma once

#include "app/BatchRun.h"

#include <iosfwd>

namespace ImagePipeline {

class CommandLine;
class Pipeline;

// The program with two or more input files: checks the settings and plans every result before
// any work (BatchPlan), writes the graph's document once when asked (--save-graph), runs the
// batch (BatchRun) with as many images at once as the scheduler has threads, within the memory
// limit, and ends with the results' count and the files that failed. The framework must be
// started and the node types registered.
class BatchApplication
{
public:
    BatchApplication(std::ostream& out, std::ostream& err, bool terminal);
    void observe(BatchRun::Observer observer);

    // Returns the exit status: 0, 1 when a file failed, 128 + the signal when cancelled. A bad
    // setting throws UsageError, a refused result ImageFileError, before anything is read.
    int run(const CommandLine& options);

private:
    static void refuseSettingsOfEachImage(const CommandLine& options);
    void saveGraph(Pipeline& configured, const CommandLine& options);
    int report(const BatchRun::Outcome& outcome, std::size_t total, const CommandLine& options);

    std::ostream& out_;
    std::ostream& err_;
    bool terminal_;
    BatchRun::Observer observer_;
};

} // namespace ImagePipeline
