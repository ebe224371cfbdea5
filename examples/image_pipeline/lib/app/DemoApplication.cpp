#include "app/DemoApplication.h"

#include "app/CommandLine.h"
#include "app/GraphvizRenderer.h"
#include "app/InterruptFlag.h"
#include "io/BinaryFile.h"
#include "io/ImageFile.h"
#include "nodes/GaussianBlurNode.h"
#include "nodes/ImageNode.h"
#include "nodes/ImageNodeTypes.h"
#include "nodes/ImageSourceNode.h"
#include "nodes/PngSinkNode.h"
#include "pipeline/Pipeline.h"
#include "pipeline/UsageError.h"

#include <oskan/core/CoreLibrary.h>
#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/diagnostics/DotWriter.h>
#include <oskan/data_flow/diagnostics/GraphWriter.h>
#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>

namespace ImagePipeline {

namespace {

using Oskan::DataFlow::NodeLibrarian;
using Oskan::DataFlow::String;

constexpr double kPollSeconds = 0.05;

std::string inFolder(const CommandLine& options, const char* name)
{
    return (std::filesystem::path(options.outputDirectory) / name).string();
}

// "out/result.png" becomes "out/result-async.png".
std::string secondRunPath(const std::string& path)
{
    std::filesystem::path file(path);
    return file.replace_filename(file.stem().string() + "-async" + file.extension().string()).string();
}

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

DemoApplication::DemoApplication(std::ostream& out, std::ostream& err) : out_(out), err_(err)
{
}

int DemoApplication::run(const std::vector<std::string>& arguments)
{
    try
    {
        const CommandLine options = CommandLine::parse(arguments);
        if (options.help)
        {
            out_ << CommandLine::usage();
            return kSuccess;
        }
        return runWithFramework(options);
    }
    catch (const UsageError& error)
    {
        err_ << "image_pipeline: " << error.what() << "\n(image_pipeline --help lists the options)\n";
        return kUsageError;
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
    if (options.threads != 0)
        Oskan::DataFlow::Controller::setNumberOfThreads(options.threads); // before the first controller
    Oskan::Core::Library::initialize();
    Oskan::DataFlow::AutoInitializer framework; // stops the framework when the scope ends
    ImageNodeTypes::registerAll(*NodeLibrarian::Instance());
    if (options.listTypes)
    {
        listTypes();
        return kSuccess;
    }
    Pipeline pipeline(*NodeLibrarian::Instance()); // destroyed before the framework stops
    configure(pipeline, options);
    const InterruptFlag interrupt;
    return runDemo(pipeline, options, interrupt);
}
// [guide:end]

// [guide:list-types]
void DemoApplication::listTypes()
{
    NodeLibrarian& librarian = *NodeLibrarian::Instance();
    for (auto record = librarian.begin(); record != librarian.end(); ++record)
    {
        out_ << **record << "\n";
        const std::unique_ptr<Oskan::DataFlow::Node> node(
            librarian.createNodeByMetadata(*record, Oskan::DataFlow::eCPUTarget));
        listParameters(out_, *node);
    }
}
// [guide:end]

void DemoApplication::configure(Pipeline& pipeline, const CommandLine& options)
{
    pipeline.source().path().set(String(options.inputPath.c_str()));
    pipeline.sink().path().set(String(inFolder(options, "result.png").c_str()));
    for (const std::string& setting : options.settings)
        pipeline.setParameter(setting);
    std::filesystem::create_directories(options.outputDirectory);
}

int DemoApplication::runDemo(Pipeline& pipeline, const CommandLine& options, const InterruptFlag& interrupt)
{
    out_ << "Oskan DataFlow image pipeline, " << Oskan::DataFlow::internal::ControllerImpl::schedulerThreadCount()
         << " scheduler thread(s)\n";
    runFirst(pipeline);
    writeInputCopy(pipeline, options);
    if (interrupt.raised() || !runSecond(pipeline, interrupt))
    {
        out_ << "Cancelled.\n";
        reportOutputs();
        return kCancelled;
    }
    writeGraph(pipeline, options);
    reportOutputs();
    return kSuccess;
}

void DemoApplication::runFirst(Pipeline& pipeline)
{
    out_ << "\nRun 1, synchronous, blur.sigma = " << pipeline.blur().sigma().value() << "\n";
    pipeline.runSynchronously();
    reportTimes(pipeline);
    addOutput(pipeline.sink().writtenPath(), "result of run 1");
}

bool DemoApplication::runSecond(Pipeline& pipeline, const InterruptFlag& interrupt)
{
    changeForSecondRun(pipeline);
    out_ << "\nRun 2, asynchronous, blur.sigma = " << pipeline.blur().sigma().value()
         << " (Ctrl-C cancels)\n";
    // [guide:wait-loop]
    const bool completed = pipeline.runAsynchronously(
        [&](double progress) {
            out_ << "  waiting: " << int(progress * 100) << "% done\n" << std::flush;
            return !interrupt.raised(); // false: the pipeline cancels the run
        },
        kPollSeconds);
    // [guide:end]
    if (!completed)
        return false;
    out_ << "  completion callback called " << pipeline.completedFrames() << " time(s), on "
         << (pipeline.lastCompletionOnOtherThread() ? "a scheduler thread" : "this thread, which ran the frame")
         << "\n";
    reportTimes(pipeline);
    addOutput(pipeline.sink().writtenPath(), "result of run 2");
    return true;
}

void DemoApplication::changeForSecondRun(Pipeline& pipeline)
{
    RealParameter& sigma = pipeline.blur().sigma();
    sigma.set(std::min(sigma.maximum(), sigma.value() > 0 ? 2 * sigma.value() : 1.0));
    TextParameter& path = pipeline.sink().path();
    path.set(String(secondRunPath(path.value().c_str()).c_str()));
    pipeline.flush();
    out_ << "\nChanged blur.sigma and sink.path, flushed the graph: the next run recomputes every node\n"
            "but the source, whose parameters did not change.\n";
}

void DemoApplication::reportTimes(Pipeline& pipeline)
{
    for (const ImageNode* node : pipeline.nodes())
    {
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
    const std::string path = inFolder(options, "input.png");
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
    const std::string dotPath = inFolder(options, "graph.dot");
    BinaryFile::replace(dotPath, dot.str());
    addOutput(dotPath, "the graph in GraphViz DOT");
    if (!GraphvizRenderer::available())
    {
        out_ << "GraphViz's dot is not installed: graph.png not drawn.\n";
        return;
    }
    const std::string pngPath = inFolder(options, "graph.png");
    const std::string problem = GraphvizRenderer::render(dotPath, pngPath);
    if (problem.empty())
        addOutput(pngPath, "the graph drawn by dot");
    else
        out_ << "graph.png not drawn: " << problem << "\n";
}

void DemoApplication::reportOutputs()
{
    out_ << "\nOutput files:\n";
    for (const auto& [path, what] : outputs_)
        out_ << "  " << std::left << std::setw(28) << path << std::right << " " << what << "\n";
}

void DemoApplication::addOutput(const std::string& path, const std::string& what)
{
    if (!path.empty())
        outputs_.emplace_back(path, what);
}

} // namespace ImagePipeline
