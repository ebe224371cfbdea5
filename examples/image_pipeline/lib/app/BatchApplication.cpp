/*
 * Turns a parsed command line into one batch run and an exit status. run() does first what can be
 * refused: it rejects options that make no sense for several inputs, tries the settings on a
 * pipeline of its own and has BatchPlan lay out the results. Then it writes the graph's document
 * and hands the items to BatchRun, which reports through a BatchProgress on run()'s own stack.
 * report() sums up the outcome. An observer counts only if set before run(), which copies it into
 * the batch.
 */
#include "app/BatchApplication.h"

#include "app/BatchProgress.h"
#include "app/CommandLine.h"
#include "app/OutputGuard.h"
#include "app/PipelineDocument.h"
#include "pipeline/Pipeline.h"
#include "pipeline/UsageError.h"

#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>

#include <algorithm>
#include <ostream>
#include <utility>

namespace ImagePipeline {

namespace {

using Oskan::DataFlow::NodeLibrarian;

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

} // namespace

BatchApplication::BatchApplication(std::ostream& out, std::ostream& err, bool terminal)
    : out_(out), err_(err), terminal_(terminal)
{}

void BatchApplication::observe(BatchRun::Observer observer)
{
    observer_ = std::move(observer);
}

int BatchApplication::run(const CommandLine& options)
{
    if (!options.graphPath.empty())
        throw UsageError("--graph runs the graph of a document on one input, not on a batch");
    refuseSettingsOfEachImage(options);
    // BatchRun applies the same settings to each image's pipeline without catching a bad one
    // there, so this pipeline, which processes no image, takes them first. It is also the graph to
    // save.
    Pipeline configured(*NodeLibrarian::Instance()); // a bad --set fails before any work
    for (const std::string& setting : options.settings)
        configured.setParameter(setting);
    const std::vector<BatchItem> items = BatchPlan::make(options.inputPaths, options.outputDirectory);
    saveGraph(configured, options);
    const std::size_t threads = Oskan::DataFlow::internal::ControllerImpl::schedulerThreadCount();
    BatchRun::Limits limits;
    // BatchRun needs at least 1: with 0 it would start no image and loop until a signal.
    limits.imagesAtOnce = std::max<std::size_t>(1, threads);
    limits.memoryBytes = options.memoryLimitMib << 20;
    out_ << "Oskan DataFlow image pipeline, a batch of " << items.size() << " images, " << threads
         << " scheduler thread(s), up to " << std::min(limits.imagesAtOnce, items.size()) << " images at once within "
         << options.memoryLimitMib << " MiB (Ctrl-C cancels)\n"
         << std::flush;
    BatchProgress progress(out_, err_, terminal_, items.size());
    BatchRun batch(*NodeLibrarian::Instance(), options.settings, limits, progress);
    batch.observe(observer_);
    return report(batch.run(items), items.size(), options);
}

// The source's and the sink's paths are the batch's own, one per image.
void BatchApplication::refuseSettingsOfEachImage(const CommandLine& options)
{
    // The prefix includes the '=', so an empty value is refused too. The message drops it again:
    // "source.path=x.png" is reported as "source.path".
    for (const std::string& setting : options.settings)
        for (const char* ownSetting : {"source.path=", "sink.path="})
            if (setting.rfind(ownSetting, 0) == 0)
                throw UsageError("a batch sets " + std::string(ownSetting, std::string(ownSetting).size() - 1) +
                                 " for each image itself: use --output-dir");
}

// The graph, after the --set values, once for the whole batch.
void BatchApplication::saveGraph(Pipeline& configured, const CommandLine& options)
{
    if (options.saveGraphPath.empty())
        return;
    for (const std::string& input : options.inputPaths)
        OutputGuard(input).check({options.saveGraphPath});
    PipelineDocument::save(configured, options.saveGraphPath);
}

int BatchApplication::report(const BatchRun::Outcome& outcome, std::size_t total, const CommandLine& options)
{
    if (outcome.signal != 0)
        out_ << "Cancelled: no further image was started.\n";
    out_ << outcome.written.size() << " of " << total << " images written to " << options.outputDirectory << "\n";
    if (!outcome.failed.empty())
    {
        err_ << "image_pipeline: " << outcome.failed.size() << " file(s) failed:\n";
        for (const std::string& input : outcome.failed)
            err_ << "  " << input << "\n";
    }
    // A signal outranks failed files: SIGINT, which is 2, gives 130 even when some images failed.
    if (outcome.signal != 0)
        return 128 + outcome.signal;
    return outcome.failed.empty() ? kSuccess : kFailure;
}

} // namespace ImagePipeline
