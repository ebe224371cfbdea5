// libFuzzer entry points of the graph document loader: every input is loaded as a document into a
// freshly started framework with the document test types registered. A refused input must leave
// no node behind; an accepted one must save, load and save again to the same text, and run. In
// either case no block of the core allocation may be left.
#include "FuzzCheck.h"
#include "support/DocumentTestTypes.h"

#include <oskan/core/Allocation.h>
#include <oskan/core/CoreLibrary.h>
#include <oskan/data_flow/DataFlow.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

using Oskan::DataFlow::Controller;
using Oskan::DataFlow::DocumentException;
using Oskan::DataFlow::GraphDocument;
using Oskan::DataFlow::LoadedGraph;
using OskanFuzz::require;
namespace DocumentTypes = OskanTest::DocumentTypes;

LoadedGraph load(const std::string& text, Controller& controller)
{
    std::istringstream stream(text);
    return GraphDocument::load(stream, controller, Oskan::DataFlow::eCPUTarget);
}

std::string saved(const Controller& controller, const LoadedGraph& graph)
{
    std::ostringstream stream;
    GraphDocument::save(stream, controller, graph.types());
    return stream.str();
}

// What was loaded saves without a refusal, loads again and saves to the same text, and runs.
void checkLoaded(Controller& controller, const LoadedGraph& graph)
{
    require(static_cast<std::size_t>(controller.nodesEnd() - controller.nodesBegin()) == graph.nodes().size(),
            "the controller does not hold the loaded nodes");
    const std::string first = saved(controller, graph);
    Controller again;
    const LoadedGraph reloaded = load(first, again);
    require(saved(again, reloaded) == first, "save, load and save gave another text");
    again.removeAllNodes();
    if (controller.getSinkNode() != nullptr)
    {
        try
        {
            controller.process();
        }
        catch (const Oskan::ExceptionBase&)
        {
            // A node's own failure; the run itself must survive it.
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Oskan::Core::Library::initialize();
    // The shared scheduler stays for the whole process; made first, it is not counted as a leak.
    Oskan::DataFlow::internal::ControllerImpl::initializeScheduler(Controller::getNumberOfThreads());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t liveBefore = Oskan::Core::liveAllocations();
    Oskan::DataFlow::Library::initialize();
    DocumentTypes::registerAll(*Oskan::DataFlow::NodeLibrarian::Instance());
    {
        Controller controller;
        try
        {
            const LoadedGraph graph = load(std::string(reinterpret_cast<const char*>(data), size), controller);
            checkLoaded(controller, graph);
            controller.removeAllNodes();
        }
        catch (const DocumentException&)
        {
            require(controller.nodesBegin() == controller.nodesEnd(),
                    "a refused document left nodes in the controller");
        }
        require(DocumentTypes::liveNodes() == 0, "nodes of the document are left alive");
    }
    Oskan::DataFlow::Library::terminate();
    require(Oskan::Core::liveAllocations() == liveBefore, "blocks of the core allocation leaked");
    return 0;
}
