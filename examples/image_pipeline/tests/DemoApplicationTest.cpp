// The image_pipeline program as a whole: its outputs, its exit statuses and its messages.
#include "TemporaryFolder.h"
#include "TestImages.h"

#include "app/DemoApplication.h"
#include "app/GraphvizRenderer.h"
#include "io/ImageFile.h"
#include "io/PngCodec.h"

#include <oskan/core/Allocation.h>
#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/internal/ControllerImpl.h>

#include <gtest/gtest.h>

#include <sstream>

namespace ImagePipelineTest {
namespace {

using namespace ImagePipeline;

struct Outcome
{
    int status;
    std::string out;
    std::string err;
};

// Runs the program on a small built-in image, writing into `folder`.
Outcome runProgram(const TemporaryFolder& folder, std::vector<std::string> arguments)
{
    const std::vector<std::string> common = {"--output-dir", folder.path(), "--set", "source.width=64",
                                             "--set", "source.height=48"};
    arguments.insert(arguments.begin(), common.begin(), common.end());
    std::ostringstream out;
    std::ostringstream err;
    const int status = DemoApplication(out, err).run(arguments);
    EXPECT_FALSE(Oskan::DataFlow::Library::isInitialized()) << "the program must stop the framework";
    return {status, out.str(), err.str()};
}

TEST(DemoApplication, RunsTwiceAndWritesEveryOutputItNames)
{
    // The shared scheduler, made by the first controller, lives on: make it before counting.
    Oskan::DataFlow::internal::ControllerImpl::initializeScheduler(Oskan::DataFlow::Controller::getNumberOfThreads());
    const std::size_t liveBlocks = Oskan::Core::liveAllocations();
    TemporaryFolder folder;
    const Outcome outcome = runProgram(folder, {"--set", "blur.sigma=1.5"});
    ASSERT_EQ(outcome.status, DemoApplication::kSuccess) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(Oskan::Core::liveAllocations(), liveBlocks);

    std::vector<std::string> expected = {"graph.dot", "input.png", "result-async.png", "result.png"};
    if (GraphvizRenderer::available())
        expected.insert(expected.begin() + 1, "graph.png");
    EXPECT_EQ(folder.entries(), expected);
    for (const std::string& name : expected)
        EXPECT_NE(outcome.out.find(folder.file(name)), std::string::npos) << name << " not reported";
    for (const char* name : {"input.png", "result.png", "result-async.png"})
        EXPECT_EQ(ImageFile::read(folder.file(name)).width(), 64u) << name;
    for (const char* text : {"blur.sigma = 1.5", "blur.sigma = 3", "completion callback called 1 time(s)",
                             "not processed: its output was kept", "Node blend [0]"})
        EXPECT_NE(outcome.out.find(text), std::string::npos) << text;
}

TEST(DemoApplication, RefusesABadCommandLineWithStatusTwoAndWritesNothing)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--threads", "3"}, "--threads takes 1 or 2, not '3'"},
        {{"--set"}, "option --set needs a value"},
        {{"one.png", "two.png"}, "only one input file is read (got 'one.png' and 'two.png')"},
        {{"--set", "nosuch.sigma=1"}, "unknown node 'nosuch'"},
        {{"--set", "blur.nosuch=1"}, "node 'blur' has no parameter 'nosuch' (parameters: sigma)"},
        {{"--set", "blur.sigma=fast"}, "malformed value 'fast' for blur.sigma (now 2)"},
    };
    for (const auto& [arguments, message] : cases)
    {
        SCOPED_TRACE(message);
        TemporaryFolder folder;
        const Outcome outcome = runProgram(folder, arguments);
        EXPECT_EQ(outcome.status, DemoApplication::kUsageError);
        EXPECT_EQ(outcome.err.rfind("image_pipeline: " + message, 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(folder.entries().empty());
    }
}

BinaryFile::Bytes damaged(BinaryFile::Bytes bytes)
{
    bytes[bytes.size() / 2] ^= 0x55;
    return bytes;
}

TEST(DemoApplication, NamesABadInputFileInOneLineWithStatusOneAndLeavesNoOutput)
{
    const BinaryFile::Bytes png = PngCodec::encode(TestImages::noise(32, 32, 3), "noise.png");
    const std::pair<const char*, BinaryFile::Bytes> cases[] = {
        {"missing.png", {}},
        {"truncated.png", BinaryFile::Bytes(png.begin(), png.begin() + png.size() / 3)},
        {"corrupt.png", damaged(png)},
        {"picture.gif", {'G', 'I', 'F', '8', '9', 'a'}},
        {"short.ppm", {'P', '6', ' ', '4', ' ', '4', ' ', '2', '5', '5', '\n', 1, 2, 3}},
    };
    TemporaryFolder inputs;
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE(name);
        const std::string path = inputs.file(name);
        if (!bytes.empty())
            TestImages::writeBytes(path, bytes);
        TemporaryFolder folder;
        const Outcome outcome = runProgram(folder, {path});
        EXPECT_EQ(outcome.status, DemoApplication::kFailure);
        EXPECT_EQ(outcome.err.rfind("image_pipeline: " + path + ": ", 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        EXPECT_TRUE(folder.entries().empty());
    }
}

TEST(DemoApplication, ListsEveryNodeTypeWithItsParametersAndShowsHelp)
{
    TemporaryFolder folder;
    const Outcome list = runProgram(folder, {"--list"});
    EXPECT_EQ(list.status, DemoApplication::kSuccess);
    for (const char* text : {"clientID(image.source)", "clientID(image.blur)", "version(2)", "clientID(image.edges)",
                             "clientID(image.threshold)", "clientID(image.blend)", "clientID(image.png-sink)",
                             "blur.sigma = 2", "threshold.level = 64", "blend.weight = 0.5", "sink.path = result.png"})
        EXPECT_NE(list.out.find(text), std::string::npos) << text;
    EXPECT_TRUE(folder.entries().empty());

    const Outcome help = runProgram(folder, {"--help"});
    EXPECT_EQ(help.status, DemoApplication::kSuccess);
    EXPECT_EQ(help.out.rfind("usage: image_pipeline", 0), 0u);
}

} // namespace
} // namespace ImagePipelineTest
