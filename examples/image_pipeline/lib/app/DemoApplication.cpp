/*
 * Picks one job from the command line (help, type list, batch, graph document or the built-in
 * pipeline run twice) and turns its outcome, exceptions included, into an exit status. The parsed
 * options travel down from run through runWithFramework to the chosen job. In the two-run job,
 * configure comes first, because the output check, the input copy and the second run build on the
 * sink path and extension it sets. Finished files are gathered in one list, which is printed at
 * the end even after a signal.
 */
#include "app/DemoApplication.h"

#include "app/AvailableCpus.h"
#include "app/BatchApplication.h"
#include "app/CommandLine.h"
#include "app/DocumentGraphRun.h"
#include "app/GraphvizRenderer.h"
#include "app/InterruptWatcher.h"
#include "app/OutputGuard.h"
#include "app/PipelineDocument.h"
#include "io/BinaryFile.h"
#include "io/ImageFile.h"
#include "io/ImageFileError.h"
#include "nodes/GaussianBlurNode.h"
#include "nodes/ImageNode.h"
#include "nodes/ImageNodeTypes.h"
#include "nodes/ImageSinkNode.h"
#include "nodes/ImageSourceNode.h"
#include "pipeline/Pipeline.h"
#include "pipeline/SerialOpenCv.h"
#include "pipeline/UsageError.h"

#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/diagnostics/DotWriter.h>
#include <oskan/data_flow/diagnostics/GraphWriter.h>
#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/kit/CoreLibraryGuard.h>
#include <oskan/data_flow/kit/StringConversions.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

namespace ImagePipeline {

namespace {

using Oskan::DataFlow::NodeLibrarian;
using Oskan::DataFlow::String;
using Oskan::DataFlow::Kit::toStdString;
using Oskan::DataFlow::Kit::toString;

constexpr double kPollSeconds = 0.05;
constexpr const char* kGraphDotName = "graph.dot";
constexpr const char* kGraphPictureName = "graph.png";

// The one place that joins names to the output folder, so the check before the run and the later
// writes agree on each path: "out" and "graph.dot" give "out/graph.dot".
std::string inFolder(const CommandLine& options, const std::string& name)
{
    return (std::filesystem::path(options.outputDirectory) / name).string();
}

// The extension of the results: the input's format's (resultExtension), PNG for the built-in
// image and for a file that is no image (whose read then fails with the reason).
std::string resultExtensionFor(const std::string& inputPath)
{
    // The empty path is tested first, so formatOf is never asked about it. Both it and an
    // unrecognised file arrive below as nullopt.
    const std::optional<ImageFormat> format = inputPath.empty() ? std::nullopt : ImageFile::formatOf(inputPath);
    return std::string(".") + (format ? resultExtension(*format) : "png");
}

// "out/result.png" becomes "out/result-async.png".
std::string secondRunPath(const std::string& path)
{
    // Only the last extension is split off, and the folder stays: "out/a.b.png" becomes
    // "out/a.b-async.png", and a name without an extension just gains "-async".
    std::filesystem::path file(path);
    return file.replace_filename(file.stem().string() + "-async" + file.extension().string()).string();
}

// The parameter formats its own value, so listParameters needs no knowledge of its type.
std::string textOf(const Oskan::DataFlow::ParameterBase& parameter)
{
    std::ostringstream text;
    parameter.write(text);
    return text.str();
}

void listParameters(std::ostream& out, const Oskan::DataFlow::Node& node)
{
    for (const auto& parameter : node.parameters())
        out << "    " << node.name() << "." << parameter->name() << " = " << textOf(*parameter) << "  ("
            << parameter->description() << ")\n";
}

} // namespace

// Both streams are kept by reference and must outlive this object.
DemoApplication::DemoApplication(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

// To be set before run. Leaving it unset is fine, as addOutput tests it before calling; a batch
// gets it too, through runBatch.
void DemoApplication::observeOutputs(OutputObserver observer)
{
    outputObserver_ = std::move(observer);
}

// The observer's `written` member has no effect when set here: runBatch replaces it with the
// output observer.
void DemoApplication::observeBatch(BatchRun::Observer observer)
{
    batchObserver_ = std::move(observer);
}

// The first matching handler wins, so the specific errors stand before std::exception. A
// UsageError gives status 2 wherever it arises: from parsing, or later from a check such as the
// one for an empty sink.path.
int DemoApplication::run(const std::vector<std::string>& arguments)
{
    try
    {
        const CommandLine options = CommandLine::parse(arguments);
        // Answered before the framework starts, so help costs no threads or node types.
        if (options.help)
        {
            out_ << CommandLine::usage();
            return kSuccess;
        }
        // Stored in a member because the options are out of scope in the handlers, where the
        // PipelineError message needs the name.
        inputName_ = options.isBatch()           ? "the batch"
                     : options.inputPath.empty() ? "the built-in image"
                                                 : options.inputPath;
        return runWithFramework(options);
    }
    catch (const UsageError& error)
    {
        err_ << "image_pipeline: " << error.what() << "\n(image_pipeline --help lists the options)\n";
        return kUsageError;
    }
    catch (const ImageFileError& error) // names its file
    {
        err_ << "image_pipeline: " << error.what() << "\n";
        return kFailure;
    }
    catch (const PipelineError& error) // names the node that failed
    {
        err_ << "image_pipeline: " << inputName_ << ": " << error.what() << "\n";
        return kFailure;
    }
    catch (const std::exception& error)
    {
        err_ << "image_pipeline: " << error.what() << "\n";
        return kFailure;
    }
}

// [guide:start]
int DemoApplication::runWithFramework(const CommandLine& options)
{
    setThreads(options);                               // before the first controller
    // The order of these three matters at the end as well: they are destroyed in reverse, so the
    // framework stops before the core does, and SerialOpenCv goes last.
    const SerialOpenCv serialOpenCv;                   // the framework's slices are the only splitting of the work
    const Oskan::DataFlow::Kit::CoreLibraryGuard core; // stops the core at the end if it started it
    Oskan::DataFlow::AutoInitializer framework;        // stops the framework when the scope ends
    // Has to precede the work below: listTypes walks the librarian, and the built-in pipeline is
    // constructed from it.
    ImageNodeTypes::registerAll(*NodeLibrarian::Instance());
    // The tests are in order of precedence: the type list wins over a batch, and a batch over a
    // graph document.
    if (options.listTypes)
    {
        listTypes();
        return kSuccess;
    }
    if (options.isBatch())
        return runBatch(options);
    if (!options.graphPath.empty())
        return runDocument(options);               // the graph of a document instead of the built-in one
    Pipeline pipeline(*NodeLibrarian::Instance()); // destroyed before the framework stops
    // The settings are applied before the check, so that the check sees the sink path the run will
    // really use.
    configure(pipeline, options);
    refuseDestructiveOutputs(pipeline, options);
    // Declared after the pipeline and so destroyed before it: the watcher's thread calls the
    // controller through a reference and must have ended by then.
    const InterruptWatcher interrupt(pipeline.controller()); // Ctrl-C or SIGTERM cancels the run
    return runDemo(pipeline, options, interrupt);
}
// [guide:end]

// --threads, or in a batch every CPU the process may use; the scheduler's cap is raised to match.
void DemoApplication::setThreads(const CommandLine& options)
{
    // An explicit count wins even in a batch. Zero, meaning no preference, is left only when a
    // single run has no --threads.
    const std::size_t threads = options.threads != 0 ? options.threads : options.isBatch() ? AvailableCpus::count() : 0;
    if (threads == 0)
        return; // the framework's default
    // The cap goes first, so that the count set next never exceeds it. It is at least 2: one
    // thread gives cap 2 and count 1, sixteen give 16 for both.
    Oskan::DataFlow::Controller::setMaximumThreads(std::max<std::size_t>(threads, 2));
    Oskan::DataFlow::Controller::setNumberOfThreads(threads);
}

int DemoApplication::runBatch(const CommandLine& options)
{
    BatchApplication batch(out_, err_, terminal_);
    // Works on a copy, so the observer given to observeBatch stays as it was; only the copy gets
    // the output observer.
    BatchRun::Observer observer = batchObserver_;
    observer.written = outputObserver_;
    batch.observe(std::move(observer));
    return batch.run(options);
}

// [guide:list-types]
void DemoApplication::listTypes()
{
    NodeLibrarian& librarian = *NodeLibrarian::Instance();
    for (auto record = librarian.begin(); record != librarian.end(); ++record)
    {
        out_ << **record << "\n";
        // A node is created just to read its parameters. Nothing is set on it, so the values
        // listed are the ones a new node starts with. The pointer owns it and frees it before the
        // next type.
        const std::unique_ptr<Oskan::DataFlow::Node> node(
            librarian.createNodeByMetadata(*record, Oskan::DataFlow::eCPUTarget));
        listParameters(out_, *node);
    }
}
// [guide:end]

void DemoApplication::configure(Pipeline& pipeline, const CommandLine& options)
{
    pipeline.source().path().set(toString(options.inputPath));
    // Kept for inputCopyPath, so the copy of the input gets the same extension as the default
    // result.
    extension_ = resultExtensionFor(options.inputPath);
    pipeline.sink().path().set(toString(inFolder(options, "result" + extension_)));
    // Applied last, so that a setting for a path wins over the one assigned above.
    for (const std::string& setting : options.settings)
        pipeline.setParameter(setting);
}

int DemoApplication::runDocument(const CommandLine& options)
{
    // The result's path is passed as a function because its extension depends on the input, which
    // may be known only once the document is loaded. The captured reference to the options is used
    // only within this statement.
    return DocumentGraphRun(
               out_, [&](const std::string& input) { return inFolder(options, "result" + resultExtensionFor(input)); })
        .run(options);
}

// Before any work: a run that would destroy what it did not make fails with one line.
void DemoApplication::refuseDestructiveOutputs(Pipeline& pipeline, const CommandLine& options)
{
    // Read back from the sink rather than built again, as a setting may have changed it.
    const std::string resultPath = toStdString(pipeline.sink().path().value());
    if (resultPath.empty())
        throw UsageError("sink.path is empty: it names the file the result is written to");
    // Holds what either run could write, also files that an early end would never reach. For a PNG
    // input and folder "out" these are result.png, result-async.png, input.png, graph.dot and
    // graph.png there. A new output file has to be added here, or it would be written unchecked.
    std::vector<std::string> outputs{resultPath, secondRunPath(resultPath), inputCopyPath(options),
                                     inFolder(options, kGraphDotName), inFolder(options, kGraphPictureName)};
    if (!options.saveGraphPath.empty())
        outputs.push_back(options.saveGraphPath);
    OutputGuard(options.inputPath).check(outputs);
}

// Used both by the check and by the write. It relies on extension_, so configure must have run.
std::string DemoApplication::inputCopyPath(const CommandLine& options) const
{
    return inFolder(options, "input" + extension_);
}

int DemoApplication::runDemo(Pipeline& pipeline, const CommandLine& options, const InterruptWatcher& interrupt)
{
    // Must be set before the first output is finished, since addOutput dereferences it when an
    // observer is set.
    interrupt_ = &interrupt;
    if (!options.saveGraphPath.empty()) // the graph after any --set, once no output was refused
        PipelineDocument::save(pipeline, options.saveGraphPath);
    out_ << "Oskan DataFlow image pipeline, " << Oskan::DataFlow::internal::ControllerImpl::schedulerThreadCount()
         << " scheduler thread(s)\n";
    // Each stage needs the one before it to have ended uncancelled, while finish is reached in
    // every case except an exception.
    if (runFirst(pipeline, interrupt))
    {
        writeInputCopy(pipeline, options);
        // Asked again because a signal may have come while the input copy was being written.
        if (!interrupt.raised() && runSecond(pipeline, interrupt))
            writeGraph(pipeline, options);
    }
    return finish(interrupt);
}

// A signal at any moment of the run ends it: every finished output is listed either way.
int DemoApplication::finish(const InterruptWatcher& interrupt)
{
    // Read once, so that the message and the exit status agree even if a signal arrives between
    // them.
    const int signal = interrupt.signal();
    if (signal != 0)
        out_ << "Cancelled.\n";
    reportOutputs();
    return signal != 0 ? cancelledStatus(signal) : kSuccess;
}

int DemoApplication::cancelledStatus(int signal)
{
    // SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143: the header's two constants.
    return 128 + signal;
}

// Whether the run was cancelled is read from the watcher. Times are printed only for an
// uncancelled run.
bool DemoApplication::runFirst(Pipeline& pipeline, const InterruptWatcher& interrupt)
{
    out_ << "\nRun 1, synchronous, blur.sigma = " << pipeline.blur().sigma().value() << " (Ctrl-C cancels)\n";
    pipeline.flushChanged(); // every parameter is new: the whole graph runs
    pipeline.runSynchronously();
    addResult(pipeline, "result of run 1"); // the sink may have written before the signal came
    if (interrupt.raised())
    {
        pipeline.flush(); // the controller's group stays cancelled until then
        return false;
    }
    reportTimes(pipeline);
    return true;
}

bool DemoApplication::runSecond(Pipeline& pipeline, const InterruptWatcher& interrupt)
{
    // Comes before the heading, which prints the new sigma.
    changeForSecondRun(pipeline);
    out_ << "\nRun 2, asynchronous, blur.sigma = " << pipeline.blur().sigma().value() << " (Ctrl-C cancels)\n";
    // [guide:wait-loop]
    const bool completed = pipeline.runAsynchronously(
        [&](double progress) {
            // The fraction is cut, not rounded: 0.429 prints 42%. The flush makes the line appear
            // while the run is still going.
            out_ << "  waiting: " << int(progress * 100) << "% done\n" << std::flush;
            return !interrupt.raised(); // false: the pipeline cancels the run
        },
        kPollSeconds);
    // [guide:end]
    addResult(pipeline, "result of run 2");
    // A signal can come after the frame has completed, so both are tested; either one keeps the
    // graph from being written.
    if (!completed || interrupt.raised())
        return false;
    out_ << "  completion callback called " << pipeline.completedFrames() << " time(s), on "
         << (pipeline.lastCompletionOnOtherThread() ? "a scheduler thread" : "this thread, which ran the frame")
         << "\n";
    reportTimes(pipeline);
    return true;
}

// The sink's file, when this run wrote it.
void DemoApplication::addResult(Pipeline& pipeline, const std::string& what)
{
    // Comparing with the current path keeps run 1's file from being listed again: after the change
    // to "-async", a path left over from run 1 no longer matches.
    const std::string& written = pipeline.sink().writtenPath();
    if (!written.empty() && written == toStdString(pipeline.sink().path().value()))
        addOutput(written, what);
}

void DemoApplication::changeForSecondRun(Pipeline& pipeline)
{
    RealParameter& sigma = pipeline.blur().sigma();
    // Doubles sigma up to the largest allowed: 2 becomes 4, while 0, which doubling would leave
    // unchanged, becomes 1.
    sigma.set(std::min(GaussianBlurNode::kLargestSigma, sigma.value() > 0 ? 2 * sigma.value() : 1.0));
    TextParameter& path = pipeline.sink().path();
    path.set(toString(secondRunPath(toStdString(path.value()))));
    // One flush after both changes covers them together; without it the nodes would keep their
    // earlier outputs.
    pipeline.flushChanged();
    out_ << "\nChanged blur.sigma and sink.path, flushed what changed: blur, blend and sink run again; the\n"
            "source, the edges and the threshold, which read nothing that changed, keep what they made.\n";
}

void DemoApplication::reportTimes(Pipeline& pipeline)
{
    for (const ImageNode* node : pipeline.nodes())
    {
        // Each line has its own stream, because fixed and the precision would otherwise stay set
        // on out_. A time of 0.01234 seconds prints as 12.34 ms.
        std::ostringstream line;
        line << "  " << std::left << std::setw(14) << node->debugId() << std::right;
        if (node->wasProcessed())
            line << std::fixed << std::setprecision(2) << std::setw(9) << node->processingSeconds() * 1e3 << " ms";
        else
            line << "  not processed: its output was kept";
        out_ << line.str() << "\n";
    }
}

void DemoApplication::writeInputCopy(Pipeline& pipeline, const CommandLine& options)
{
    const std::string path = inputCopyPath(options);
    // Needs a run to have filled the source's image, hence its place after run 1. The file is
    // listed only once the write has returned.
    ImageFile::write(path, pipeline.source().image());
    addOutput(path, options.inputPath.empty() ? "the built-in input image" : "the input image as read");
}

void DemoApplication::writeGraph(Pipeline& pipeline, const CommandLine& options)
{
    // [guide:diagnostics]
    out_ << "\nThe graph, from the sink:\n" << Oskan::DataFlow::GraphWriter(&pipeline.sink());
    std::ostringstream dot;
    dot << Oskan::DataFlow::DotWriter(&pipeline.sink());
    // [guide:end]
    const std::string dotPath = inFolder(options, kGraphDotName);
    // Written before the drawing step, which reads this file.
    BinaryFile::replace(dotPath, dot.str());
    addOutput(dotPath, "the graph in GraphViz DOT");
    if (interrupt_->raised())
        return; // drawing takes a while: stop at once
    // A missing dot is no failure: the DOT file is already listed, and the exit status stays that
    // of a successful run.
    if (!GraphvizRenderer::available())
    {
        out_ << "GraphViz's dot is not installed: graph.png not drawn.\n";
        return;
    }
    const std::string pngPath = inFolder(options, kGraphPictureName);
    // Trouble comes back as text, so a failed drawing costs only the picture.
    const std::string problem = GraphvizRenderer::render(dotPath, pngPath);
    if (problem.empty())
        addOutput(pngPath, "the graph drawn by dot");
    else
        out_ << "graph.png not drawn: " << problem << "\n";
}

void DemoApplication::reportOutputs()
{
    out_ << "\nOutput files:\n";
    // In the order the files were finished. The width pads but never cuts, so a path over 28
    // characters just pushes its description to the right.
    for (const auto& [path, what] : outputs_)
        out_ << "  " << std::left << std::setw(28) << path << std::right << " " << what << "\n";
}

void DemoApplication::addOutput(const std::string& path, const std::string& what)
{
    // Recorded before the observer is told, so a signal raised from within the observer still
    // finds this file in the final list.
    outputs_.emplace_back(path, what);
    if (outputObserver_)
        outputObserver_(path, *interrupt_);
}

} // namespace ImagePipeline
