#include "pipeline/Pipeline.h"

#include "io/ImageFileError.h"
#include "nodes/BlendNode.h"
#include "nodes/EdgeNode.h"
#include "nodes/GaussianBlurNode.h"
#include "nodes/ImageNodeTypes.h"
#include "nodes/ImageSinkNode.h"
#include "nodes/ImageSourceNode.h"
#include "nodes/NodeParameters.h"
#include "nodes/ThresholdNode.h"
#include "pipeline/PipelineError.h"
#include "pipeline/StoredFailure.h"
#include "pipeline/UsageError.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/kit/Invalidation.h>
#include <oskan/data_flow/kit/StringConversions.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>
#include <oskan/data_flow/parameters/ParameterBase.h>

#include <sstream>

namespace ImagePipeline {

namespace {

using Oskan::DataFlow::Node;
using Oskan::DataFlow::String;

// How often finish looks whether the frame has ended: it is called once the frame's completion
// callback has run (only its stop is left), or after a cancel.
constexpr double kFinishPollSeconds = 0.001;

// [guide:connect]
void connect(Node& producer, const char* output, Node& consumer, const char* input)
{
    // Connectors are found by name, so a wrong name shows only at run time, as a null pointer. If
    // both are missing, the message names the output.
    Oskan::DataFlow::OutputConnector* out = producer.output(String(output));
    Oskan::DataFlow::InputConnector* in = consumer.input(String(input));
    if (out == nullptr || in == nullptr)
        throw PipelineError("no connector " + std::string(out == nullptr ? output : input));
    Oskan::DataFlow::Connect(*out, *in); // throws when the data types differ
}
// [guide:end]

std::string namesOf(const std::vector<ImageNode*>& nodes)
{
    std::string names;
    for (const ImageNode* node : nodes)
        names += (names.empty() ? "" : ", ") + Oskan::DataFlow::Kit::toStdString(node->name());
    return names;
}

std::string parameterNamesOf(const Node& node)
{
    std::string names;
    for (const auto& parameter : node.parameters())
        names += (names.empty() ? "" : ", ") + Oskan::DataFlow::Kit::toStdString(parameter->name());
    return names.empty() ? "none" : names;
}

Oskan::DataFlow::ParameterBase& findParameter(const std::vector<ImageNode*>& nodes, ImageNode* node,
                                              const std::string& nodeName, const std::string& parameterName)
{
    // Accepts a null node, so the result of findNode can be passed in unchecked; the messages list
    // the names that would have worked.
    if (node == nullptr)
        throw UsageError("unknown node '" + nodeName + "' (nodes: " + namesOf(nodes) + ")");
    Oskan::DataFlow::ParameterBase* parameter = node->parameter(Oskan::DataFlow::Kit::toString(parameterName));
    if (parameter == nullptr)
        throw UsageError("node '" + nodeName + "' has no parameter '" + parameterName +
                         "' (parameters: " + parameterNamesOf(*node) + ")");
    return *parameter;
}

// Why the parameter refused its last value, as every kit parameter says through its common base
// ("sigma must be between 0 and 50").
std::string refusalOf(const Oskan::DataFlow::ParameterBase& parameter)
{
    if (const auto* refusing = dynamic_cast<const Oskan::DataFlow::Kit::RefusingParameter*>(&parameter))
        return Oskan::DataFlow::Kit::toStdString(refusing->refusal());
    return "refused";
}

} // namespace

Pipeline::Pipeline(Oskan::DataFlow::NodeLibrarian& librarian) : ownerThread_(std::this_thread::get_id())
{
    // The order of creation becomes the order of order_, and with it that of the node names in
    // error messages. All six nodes must exist before link uses them.
    source_ = create<ImageSourceNode>(librarian, ImageNodeTypes::kSource);
    blur_ = create<GaussianBlurNode>(librarian, ImageNodeTypes::kBlur);
    edges_ = create<EdgeNode>(librarian, ImageNodeTypes::kEdges);
    threshold_ = create<ThresholdNode>(librarian, ImageNodeTypes::kThreshold);
    blend_ = create<BlendNode>(librarian, ImageNodeTypes::kBlend);
    sink_ = create<ImageSinkNode>(librarian, ImageNodeTypes::kSink);
    link();
}

Pipeline::~Pipeline()
{
    // No connector outlives its node unlinked from its peer: unlink everything first.
    for (ImageNode* node : order_)
        node->disconnect();
}

template <class NodeClass>
NodeClass* Pipeline::create(Oskan::DataFlow::NodeLibrarian& librarian, const char* clientID)
{
    // Holds the node until its class is confirmed, so one of the wrong class is destroyed when the
    // throw leaves. A null pointer from the librarian fails the same cast and gives the same
    // error.
    std::unique_ptr<Node> node(librarian.createNodeByClientID(String(clientID), Oskan::DataFlow::eCPUTarget));
    auto* typed = dynamic_cast<NodeClass*>(node.get());
    if (typed == nullptr)
        throw PipelineError(std::string("node type ") + clientID + " is not registered with the librarian");
    node.release();
    // owned_ takes over the node, while order_ and the returned pointer only refer to it.
    owned_.emplace_back(typed);
    order_.push_back(typed);
    return typed;
}

// [guide:graph]
void Pipeline::link()
{
    connect(*source_, "primary", *blur_, "source");
    connect(*source_, "secondary", *edges_, "source");
    connect(*edges_, "result", *threshold_, "source");
    connect(*blur_, "result", *blend_, "base");
    connect(*threshold_, "result", *blend_, "overlay");
    connect(*blend_, "result", *sink_, "image");
    connect(*source_, "alpha", *sink_, "alpha");
    for (ImageNode* node : order_)
        controller_.addNode(node);
    controller_.setSinkNode(sink_);
    controller_.registerProcessingCompletedCallback(&Pipeline::onFrameCompleted, this);
}
// [guide:end]

ImageNode* Pipeline::findNode(const std::string& name) const
{
    // Compares with the node's own name, such as "blur", not with its client identifier
    // "image.blur".
    for (ImageNode* node : order_)
        if (name == Oskan::DataFlow::Kit::toStringView(node->name()))
            return node;
    return nullptr;
}

// [guide:set-parameter]
void Pipeline::setParameter(const std::string& assignment)
{
    // Splits at the first '=' and at the first dot, which must come before it, so the value may
    // contain both: "sink.path=out/a.b=c.png" gives sink, path and "out/a.b=c.png". "path=a.png"
    // is refused, as its only dot follows the '='.
    const std::size_t equals = assignment.find('=');
    const std::size_t dot = assignment.find('.');
    if (equals == std::string::npos || dot == std::string::npos || dot > equals)
        throw UsageError("malformed setting '" + assignment + "' (expected node.parameter=value)");
    const std::string nodeName = assignment.substr(0, dot);
    const std::string parameterName = assignment.substr(dot + 1, equals - dot - 1);
    const std::string value = assignment.substr(equals + 1);
    Oskan::DataFlow::ParameterBase& parameter = findParameter(order_, findNode(nodeName), nodeName, parameterName);
    std::istringstream text(value);
    if (!parameter.read(text))
    {
        std::ostringstream current;
        parameter.write(current);
        throw UsageError("bad value for " + nodeName + "." + parameterName + ": " + refusalOf(parameter) + " (now " +
                         current.str() + ")");
    }
}
// [guide:end]

// [guide:run-sync]
void Pipeline::runSynchronously()
{
    controller_.saveException(nullptr); // forget the failure of an earlier run
    try
    {
        controller_.process();
    }
    catch (...)
    {
        // Clears what the broken run left in the graph before the caller hears of it; the bare
        // throw keeps the exception's type.
        flush();
        throw;
    }
    throwStoredFailure(); // a slice that failed is stored, not thrown
}
// [guide:end]

// [guide:run-async]
bool Pipeline::runAsynchronously(const WaitObserver& observer, double pollSeconds)
{
    // Once the observer has answered false it is not asked again, though waitPolling still goes on
    // until the frame has ended.
    bool cancelled = false;
    const auto consult = [&] {
        if (!cancelled && !observer(progress()))
        {
            controller_.cancelProcess();
            cancelled = true;
        }
    };
    controller_.processAsync();
    waitPolling(consult, pollSeconds);
    // A cancelled run is reported by the answer false, not by an exception.
    if (!cancelled)
        throwStoredFailure();
    return !cancelled;
}
// [guide:end]

// [guide:wait-modes]
void Pipeline::waitPolling(const std::function<void()>& consult, double pollSeconds)
{
    // wait answers false each time pollSeconds run out while the frame is still going; after a
    // cancellation it waits for the frame, flushes the graph and answers true.
    while (!controller_.wait(pollSeconds, pollSeconds / 4))
        consult();
}
// [guide:end]

// [guide:completion-callback]
bool Pipeline::onFrameCompleted(void* data)
{
    // Runs at the end of the frame, on the frame's thread.
    auto* pipeline = static_cast<Pipeline*>(data);
    pipeline->completionOnOtherThread_.store(std::this_thread::get_id() != pipeline->ownerThread_);
    pipeline->completedFrames_.fetch_add(1);
    if (pipeline->completionListener_)
        pipeline->completionListener_();
    return true;
}
// [guide:end]

void Pipeline::start()
{
    cancelled_.store(false);
    controller_.processAsync();
}

void Pipeline::cancel()
{
    cancelled_.store(true);
    controller_.cancelProcess();
}

bool Pipeline::finish()
{
    // False while the frame still runs (a node that finishes after a cancel); after a
    // cancellation the wait flushes the graph too.
    while (!controller_.wait(kFinishPollSeconds, kFinishPollSeconds))
    {}
    if (cancelled_.load())
        return false;
    throwStoredFailure();
    return true;
}

void Pipeline::flush()
{
    controller_.flushGraph();
    // After a cancellation or a failed slice the controller's group stays cancelled (and would
    // run no slice) until a wait; on an idle controller wait flushes and resets it at once.
    controller_.wait(0.0, 0.0);
}

void Pipeline::flushChanged()
{
    for (ImageNode* node : order_)
        node->forgetProcessing();
    Oskan::DataFlow::Kit::flushChanged(controller_);
}

void Pipeline::throwStoredFailure()
{
    const boost::shared_ptr<Oskan::ExceptionBase> failure = controller_.getException();
    if (!failure)
        return;
    flush();
    ImagePipeline::throwStoredFailure(*failure);
}

double Pipeline::progress() const
{
    // Each node weighs the same, however long it takes: with three of six nodes done and a fourth
    // half done, 3.5 / 6 gives about 0.58. The asynchronous run calls this while the frame is
    // going, which works because the counters are atomic.
    double sum = 0.0;
    for (const ImageNode* node : order_)
        sum += node->progress();
    return order_.empty() ? 0.0 : sum / double(order_.size());
}

} // namespace ImagePipeline
