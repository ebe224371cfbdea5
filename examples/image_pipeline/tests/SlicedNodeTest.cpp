// Every node that calls OpenCV in slices of rows against the same OpenCV call on the whole
// image, bit for bit: synchronous, asynchronous and in single-thread mode (all rows in one
// slice, cut into several bands), on odd sizes and single rows, grey and colour. ctest runs
// these tests with a scheduler of 2 threads and again with 1 thread.
#include "TestImages.h"

#include "connectors/ImageConnectors.h"
#include "nodes/BlendNode.h"
#include "nodes/EdgeNode.h"
#include "nodes/GaussianBlurNode.h"
#include "nodes/ThresholdNode.h"

#include "support/LibraryTest.h"

#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/controllers/Controller.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace ImagePipelineTest {
namespace {

using namespace ImagePipeline;
using Oskan::DataFlow::Controller;
using Images = std::vector<cv::Mat>;

// One row of the test table. It holds a factory rather than a node, because each combination of
// size and type gets a new node.
struct NodeCase
{
    const char* name;
    std::function<std::unique_ptr<RowFilterNode>()> make;
    // The order matters: the first name is bound to the image that reference sees as in[0], the
    // second to in[1].
    std::vector<const char*> inputs;
    // The whole-image OpenCV calls that the node's result must equal.
    std::function<cv::Mat(const Images&)> reference;
};

// The node is configured as its concrete class, before the pointer is converted to the base class.
// Without a configure function it keeps its defaults.
template <class NodeClass>
std::unique_ptr<RowFilterNode> makeNode(const std::function<void(NodeClass&)>& configure = nullptr)
{
    auto node = std::make_unique<NodeClass>();
    if (configure)
        configure(*node);
    return node;
}

cv::Mat blurred(const cv::Mat& image, int size, double sigma)
{
    cv::Mat result;
    cv::GaussianBlur(image, result, cv::Size(size, size), sigma, sigma);
    return result;
}

// The derivatives stay in floating point because they are signed and can exceed 255; an 8-bit
// result would clip negative slopes to 0 before the magnitude is taken. Only the final conversion
// rounds and saturates.
cv::Mat edgeMagnitude(const cv::Mat& image)
{
    cv::Mat dx, dy, magnitude, result;
    cv::Sobel(image, dx, CV_32F, 1, 0);
    cv::Sobel(image, dy, CV_32F, 0, 1);
    cv::magnitude(dx, dy, magnitude);
    magnitude.convertTo(result, CV_8U);
    return result;
}

// Parameters appear twice in a row, once for the node and once for its reference, and must be
// changed together. The blur sizes follow from 2 * ceil(3 * sigma) + 1: sigma 0.8 gives 7 and
// sigma 2.5 gives 17. Sigma 0 must leave the image unchanged.
const NodeCase kNodes[] = {
    {"blur, sigma 0.8", [] { return makeNode<GaussianBlurNode>([](auto& n) { n.sigma().set(0.8); }); }, {"source"},
     [](const Images& in) { return blurred(in[0], 7, 0.8); }},
    {"blur, sigma 2.5", [] { return makeNode<GaussianBlurNode>([](auto& n) { n.sigma().set(2.5); }); }, {"source"},
     [](const Images& in) { return blurred(in[0], 17, 2.5); }},
    {"blur, sigma 0", [] { return makeNode<GaussianBlurNode>([](auto& n) { n.sigma().set(0.0); }); }, {"source"},
     [](const Images& in) { return in[0].clone(); }},
    {"edges", [] { return makeNode<EdgeNode>(); }, {"source"}, [](const Images& in) { return edgeMagnitude(in[0]); }},
    {"threshold", [] { return makeNode<ThresholdNode>([](auto& n) { n.level().set(70); }); }, {"source"},
     [](const Images& in) {
         cv::Mat result;
         cv::threshold(in[0], result, 70, 255, cv::THRESH_BINARY);
         return result;
     }},
    {"blend", [] { return makeNode<BlendNode>([](auto& n) { n.weight().set(0.3); }); }, {"base", "overlay"},
     [](const Images& in) {
         cv::Mat result;
         // The node's weight belongs to the overlay, in[1], so the base gets 1 - 0.3 = 0.7.
         cv::addWeighted(in[0], 0.7, in[1], 0.3, 0.0, result);
         return result;
     }},
};

// The synchronous and single-thread modes both go through process() and differ only in the
// controller's flag; the asynchronous mode starts the run and then waits for it.
enum class RunMode
{
    kSynchronous,
    kAsynchronous,
    kSingleThreadMode,
};

const char* nameOf(RunMode mode)
{
    return mode == RunMode::kSynchronous ? "synchronous" : mode == RunMode::kAsynchronous ? "asynchronous"
                                                                                            : "single-thread mode";
}

// One node under test whose inputs read images bound to free-standing outputs, with the node as
// the sink of its own controller.
class NodeHarness
{
public:
    // Each source is given the address of an element of images, so the caller must keep that
    // vector alive as long as the harness. It needs at least one image per input; further ones are
    // ignored, which lets nodes with one input share the two-image list.
    NodeHarness(std::unique_ptr<RowFilterNode> node, const std::vector<const char*>& inputs, const Images& images)
        : node_(std::move(node))
    {
        for (std::size_t i = 0; i < inputs.size(); ++i)
        {
            // Held by pointer so that an output already connected keeps its address when the
            // vector grows.
            sources_.push_back(std::make_unique<ImageOutput>("image", nullptr));
            sources_.back()->setBoundData(&images[i]);
            Oskan::DataFlow::Connect(*sources_.back(), *node_->input(Oskan::DataFlow::String(inputs[i])));
        }
        controller_.addNode(node_.get());
        controller_.setSinkNode(node_.get());
    }

    // The destructor body runs before any member is destroyed, so the node disconnects while its
    // sources and the controller still exist.
    ~NodeHarness() { node_->disconnect(); }

    Controller& controller() { return controller_; }
    RowFilterNode& node() { return *node_; }

    void run(RunMode mode)
    {
        // Set on every run, since one harness runs several modes in turn and the flag must not
        // carry over.
        controller_.setSingleThreadMode(mode == RunMode::kSingleThreadMode);
        if (mode == RunMode::kAsynchronous)
        {
            controller_.processAsync();
            // A failed assertion leaves only this function; the calling test still goes on to its
            // own checks.
            ASSERT_TRUE(controller_.wait(60.0, 0.001));
        }
        else
            controller_.process();
    }

    // The node's published result, or an empty image.
    cv::Mat output() const
    {
        // The cast relies on output 0 being an ImageOutput. Copying a cv::Mat shares its pixels,
        // so the tests compare the result before they run the node again.
        const auto* output = static_cast<const ImageOutput*>(node_->output(0));
        return output->valueOrNull() != nullptr ? *output->valueOrNull() : cv::Mat();
    }

private:
    // Members are destroyed in reverse order: the controller first, then the node it refers to,
    // and last the sources the node was connected to.
    std::vector<std::unique_ptr<ImageOutput>> sources_;
    std::unique_ptr<RowFilterNode> node_;
    Controller controller_;
};

using SlicedNode = OskanTest::LibraryTest;

TEST_F(SlicedNode, EqualsTheWholeImageOpenCvCallBitForBit)
{
    const cv::Size sizes[] = {{97, 61}, {33, 1}, {1, 1}, {3, 601}}; // the last several bands high
    for (const NodeCase& nodeCase : kNodes)
        for (const cv::Size size : sizes)
            for (const int type : {CV_8UC1, CV_8UC3})
            {
                // Only the blend case reads the second image. Its different seed makes swapped
                // inputs show up as differing samples.
                const Images images = {TestImages::noise(size.width, size.height, type, 1),
                                       TestImages::noise(size.width, size.height, type, 2)};
                const cv::Mat expected = nodeCase.reference(images);
                NodeHarness harness(nodeCase.make(), nodeCase.inputs, images);
                for (const RunMode mode : {RunMode::kSynchronous, RunMode::kAsynchronous, RunMode::kSingleThreadMode})
                {
                    SCOPED_TRACE(std::string(nodeCase.name) + ", " + std::to_string(size.width) + "x" +
                                 std::to_string(size.height) + "x" + std::to_string(CV_MAT_CN(type)) + ", " +
                                 nameOf(mode));
                    harness.run(mode);
                    // The streamed text is evaluated only when the expectation fails, so what() is
                    // not called when there is no exception.
                    EXPECT_FALSE(harness.controller().getException()) << harness.controller().getException()->what();
                    EXPECT_TRUE(TestImages::identical(harness.output(), expected));
                    // The three modes share one node and controller, so the graph is flushed
                    // between them.
                    harness.controller().flushGraph();
                }
            }
}

// A node whose slices run out of memory, in OpenCV or in the standard library.
template <bool kOpenCvFailure>
class ExhaustedNode : public RowFilterNode
{
public:
    ExhaustedNode() : RowFilterNode("exhausted"), source_("source", this) { addInput(&source_); }

protected:
    // The result is allocated normally, so the failure comes from a slice and not from the
    // preparation.
    void prepare(cv::Mat& result) override { result.create(source_.value().size(), CV_8UC1); }
    void processRows(cv::Mat&, int begin, int) override
    {
        // Only the slice that starts at row 0 fails. However the rows are divided, one slice
        // throws and any others succeed.
        if (begin == 0 && kOpenCvFailure)
            CV_Error(cv::Error::StsNoMem, "Failed to allocate 99 bytes");
        if (begin == 0)
            throw std::bad_alloc();
    }

private:
    ImageInput source_;
};

// The failure is read from the controller after run() has returned, in the synchronous mode too,
// so an exception that escaped process() would also fail this test.
TEST_F(SlicedNode, ThatRunsOutOfMemoryFailsTheRunWithOneLineNamingItAndPublishesNothing)
{
    const Images images = {TestImages::noise(8, 40, CV_8UC1)};
    const std::pair<std::function<std::unique_ptr<RowFilterNode>()>, std::string> cases[] = {
        {[] { return std::make_unique<ExhaustedNode<false>>(); }, "not enough memory"},
        {[] { return std::make_unique<ExhaustedNode<true>>(); }, "not enough memory (Failed to allocate 99 bytes)"},
    };
    for (const auto& [make, message] : cases)
        for (const RunMode mode : {RunMode::kSynchronous, RunMode::kAsynchronous})
        {
            SCOPED_TRACE(message + ", " + nameOf(mode));
            NodeHarness harness(make(), {"source"}, images);
            harness.run(mode);
            const auto failure = harness.controller().getException();
            ASSERT_TRUE(failure);
            // The whole text is compared: the node's id, a colon and the short message. The longer
            // text of cv::Exception::what(), with its source position, would not match.
            EXPECT_EQ(std::string(failure->what()), std::string(harness.node().debugId().c_str()) + ": " + message);
            EXPECT_TRUE(harness.output().empty());
            harness.controller().flushGraph();
            harness.controller().wait(0.0, 0.0); // resets the group the failed slice cancelled
        }
}

} // namespace
} // namespace ImagePipelineTest
