// The image_pipeline program as a whole: its outputs in the input's format, its exit statuses
// and its messages.
#include "TemporaryFolder.h"
#include "TestImages.h"

#include "app/DemoApplication.h"
#include "app/GraphvizRenderer.h"
#include "io/ImageFile.h"

#include <oskan/core/Allocation.h>
#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/internal/ControllerImpl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace ImagePipelineTest {
namespace {

using namespace ImagePipeline;

// What one run left behind. Tests that expect a quiet run compare `err + terminal` with an empty
// string, which covers both the stream given to the program and writes that bypass it.
struct Outcome
{
    int status;
    std::string out;
    std::string err;
    std::string terminal; // what reached the process's standard error besides `err`
};

// Runs the program on a small built-in image, or on the input file among `arguments`, writing
// into `folder`'s "out".
Outcome runProgram(const TemporaryFolder& folder, std::vector<std::string> arguments)
{
    // These go in front of the test's own arguments, so that a case such as a lone `--set` stays
    // last on the command line and really lacks its value. Appended, `--output-dir` would follow
    // it.
    const std::vector<std::string> common = {"--output-dir", folder.file("out"), "--set", "source.width=64",
                                             "--set", "source.height=48"};
    arguments.insert(arguments.begin(), common.begin(), common.end());
    std::ostringstream out;
    std::ostringstream err;
    ::testing::internal::CaptureStderr();
    // The capture redirects the process's standard error itself, so text that a library prints
    // directly lands in `terminal`, while the program's own messages go to the string streams.
    const int status = DemoApplication(out, err).run(arguments);
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns an Outcome.
    EXPECT_FALSE(Oskan::DataFlow::Library::isInitialized()) << "the program must stop the framework";
    return {status, out.str(), err.str(), terminal};
}

TEST(DemoApplication, RunsTwiceAndWritesEveryOutputItNames)
{
    // The shared scheduler, made by the first controller, lives on: make it before counting.
    Oskan::DataFlow::internal::ControllerImpl::initializeScheduler(Oskan::DataFlow::Controller::getNumberOfThreads());
    // The baseline already contains the scheduler's blocks. The count must be back at this number
    // after the run, so a block that the run allocates through the framework and keeps makes the
    // test fail.
    const std::size_t liveBlocks = Oskan::Core::liveAllocations();
    TemporaryFolder folder;
    const Outcome outcome = runProgram(folder, {"--set", "blur.sigma=1.5"});
    ASSERT_EQ(outcome.status, DemoApplication::kSuccess) << outcome.err;
    EXPECT_EQ(outcome.err + outcome.terminal, "");
    EXPECT_EQ(Oskan::Core::liveAllocations(), liveBlocks);

    // The vectors are compared element by element, so the names stand in sorted order ('-' sorts
    // before '.', hence result-async.png before result.png).
    std::vector<std::string> expected = {"graph.dot", "input.png", "result-async.png", "result.png"};
    // graph.png exists only where the renderer can be used; it is inserted at index 1, between
    // graph.dot and input.png, to keep the order.
    if (GraphvizRenderer::available())
        expected.insert(expected.begin() + 1, "graph.png");
    EXPECT_EQ(TemporaryFolder::entriesOf(folder.file("out")), expected);
    for (const std::string& name : expected)
        EXPECT_NE(outcome.out.find(folder.file("out/" + name)), std::string::npos) << name << " not reported";
    // 64 is the `source.width` that runProgram sets: the setting must have reached the source, and
    // both results must have kept the width.
    for (const char* name : {"input.png", "result.png", "result-async.png"})
        EXPECT_EQ(ImageFile::read(folder.file("out/" + std::string(name))).pixels.cols, 64) << name;
    // Sigma 1.5 comes from this test's arguments. Nothing here asks for 3, so that line has to
    // come from a change the program makes itself between its runs.
    for (const char* text : {"blur.sigma = 1.5", "blur.sigma = 3", "completion callback called 1 time(s)",
                             "not processed: its output was kept", "Node blend [0]"})
        EXPECT_NE(outcome.out.find(text), std::string::npos) << text;
}

TEST(DemoApplication, WritesItsResultsInTheFormatOfItsInput)
{
    // Two inputs, because a .pgm file holds a single grey channel while the other formats are
    // tried with three channels.
    const cv::Mat colour = TestImages::picture(40, 30, 3);
    const cv::Mat grey = TestImages::picture(40, 30, 1);
    const std::pair<const char*, cv::Mat> inputs[] = {
        {"photo.jpg", colour}, {"photo.tif", colour}, {"photo.webp", colour}, {"photo.bmp", colour},
        {"photo.png", colour}, {"photo.ppm", colour}, {"photo.pgm", grey},
    };
    // Each format gets a folder of its own, so an output left by one format cannot satisfy the
    // checks of the next.
    for (const auto& [name, image] : inputs)
    {
        SCOPED_TRACE(name);
        TemporaryFolder folder;
        const std::string input = folder.file(name);
        // The extension keeps its dot. For photo.jpg it is ".jpg", which chooses the encoder here
        // and completes the expected names below, such as result.jpg.
        const std::string extension = std::filesystem::path(name).extension().string();
        TestImages::writeBytes(input, TestImages::encoded(extension, image));
        const Outcome outcome = runProgram(folder, {input});
        // A fatal failure leaves the whole test, so the remaining formats are not tried; the trace
        // above tells which one failed.
        ASSERT_EQ(outcome.status, DemoApplication::kSuccess) << outcome.err;
        EXPECT_EQ(outcome.err + outcome.terminal, "");
        // Only size and channel count are compared: the results are filtered and some of these
        // formats lose detail, so their samples need not equal the input's.
        for (const std::string stem : {"input", "result", "result-async"})
        {
            const ImageData written = ImageFile::read(folder.file("out/" + stem + extension));
            EXPECT_EQ(written.pixels.size(), image.size()) << stem;
            EXPECT_EQ(written.pixels.channels(), image.channels()) << stem;
        }
    }
}

TEST(DemoApplication, RefusesABadCommandLineWithStatusTwoAndWritesNothing)
{
    // Each message is the start of what must follow "image_pipeline: ". In the last case "now 2"
    // is the value the parameter still has after the refused assignment.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--threads", "3"}, "--threads takes 1 or 2, not '3'"},
        {{"--set"}, "option --set needs a value"},
        {{"one.png", "two.png"}, "only one input file is read (got 'one.png' and 'two.png')"},
        {{"--set", "nosuch.sigma=1"}, "unknown node 'nosuch'"},
        {{"--set", "blur.nosuch=1"}, "node 'blur' has no parameter 'nosuch' (parameters: sigma)"},
        {{"--set", "blur.sigma=fast"}, "bad value for blur.sigma: sigma cannot be read from \"fast\" (now 2)"},
    };
    for (const auto& [arguments, message] : cases)
    {
        SCOPED_TRACE(message);
        TemporaryFolder folder;
        const Outcome outcome = runProgram(folder, arguments);
        EXPECT_EQ(outcome.status, DemoApplication::kUsageError);
        // Searching backwards from position 0 can match only at position 0, so this is a test for
        // a prefix; further text after the message is allowed.
        EXPECT_EQ(outcome.err.rfind("image_pipeline: " + message, 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        // Even the "out" folder must be absent, so a command line has to be refused before output
        // is prepared.
        EXPECT_TRUE(folder.entries().empty());
    }
}

TEST(DemoApplication, NamesABadInputFileInOneLineWithStatusOneAndCreatesNoOutputFolder)
{
    // Noise hardly compresses, so the third of this file kept below breaks off inside the pixel
    // data and not just after it.
    const BinaryFile::Bytes png = TestImages::encoded(".png", TestImages::noise(32, 32, CV_8UC3));
    const BinaryFile::Bytes jpeg = TestImages::encoded(".jpg", TestImages::picture(32, 32, 3));
    // Unlike the truncated files, this one keeps its full length: 64 bytes from the middle on are
    // changed, each of them for certain, since the XOR mask is not zero.
    BinaryFile::Bytes damagedJpeg = jpeg;
    for (std::size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 64; ++i)
        damagedJpeg[i] ^= 0x55;
    // Empty bytes stand for a file that is not written at all. picture.gif consists of a GIF
    // signature alone, and the header of short.ppm announces 4 x 4 pixels of 3 bytes, 48 in all,
    // of which 3 follow.
    const std::pair<const char*, BinaryFile::Bytes> cases[] = {
        {"missing.png", {}},
        {"truncated.png", BinaryFile::Bytes(png.begin(), png.begin() + png.size() / 3)},
        {"truncated.jpg", BinaryFile::Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"damaged.jpg", damagedJpeg},
        {"picture.gif", {'G', 'I', 'F', '8', '9', 'a'}},
        {"short.ppm", {'P', '6', ' ', '4', ' ', '4', ' ', '2', '5', '5', '\n', 1, 2, 3}},
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE(name);
        TemporaryFolder folder;
        const std::string path = folder.file(name);
        if (!bytes.empty())
            TestImages::writeBytes(path, bytes);
        const Outcome outcome = runProgram(folder, {path});
        EXPECT_EQ(outcome.status, DemoApplication::kFailure);
        EXPECT_EQ(outcome.err.rfind("image_pipeline: " + path + ": ", 0), 0u) << outcome.err;
        // The first line break must be the last character, which means exactly one line. Empty
        // text would pass too, as both sides would then be `npos`, but the prefix check above
        // rules that out.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        // Complaints that an image library prints by itself about the damaged data must not reach
        // the user beside the program's one line.
        EXPECT_EQ(outcome.terminal, "");
        // The input has to be read before the output folder is created; the reverse order would
        // leave an empty folder behind.
        EXPECT_FALSE(std::filesystem::exists(folder.file("out")));
    }
}

TEST(DemoApplication, ListsEveryNodeTypeWithItsParametersAndShowsHelp)
{
    TemporaryFolder folder;
    const Outcome list = runProgram(folder, {"--list"});
    EXPECT_EQ(list.status, DemoApplication::kSuccess);
    // The parameter values searched for are not among the options runProgram adds, so they are the
    // ones the nodes start with.
    for (const char* text : {"clientID(image.source)", "clientID(image.blur)", "version(3)", "clientID(image.edges)",
                             "clientID(image.threshold)", "clientID(image.blend)", "clientID(image.sink)",
                             "blur.sigma = 2", "threshold.level = 64", "blend.weight = 0.5", "sink.path = result.png",
                             "source.pixelLimit = 268435456"})
        EXPECT_NE(list.out.find(text), std::string::npos) << text;
    // `--output-dir` is on the command line here as well, yet listing must not create the folder.
    EXPECT_TRUE(folder.entries().empty());

    const Outcome help = runProgram(folder, {"--help"});
    EXPECT_EQ(help.status, DemoApplication::kSuccess);
    EXPECT_EQ(help.out.rfind("usage: image_pipeline", 0), 0u);
}

} // namespace
} // namespace ImagePipelineTest
