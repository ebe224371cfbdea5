// The image_pipeline program as a whole: its outputs in the input's format, its exit statuses
// and its messages.
#include "TemporaryFolder.h"
#include "TestImages.h"

#include "app/AvailableCpus.h"
#include "app/DemoApplication.h"
#include "app/GraphvizRenderer.h"
#include "app/InterruptWatcher.h"
#include "io/ImageFile.h"

#include <oskan/core/Allocation.h>
#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/internal/ControllerImpl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace ImagePipelineTest {
namespace {

using namespace ImagePipeline;

// What one run leaves behind, with the program's own error stream kept apart from what reaches the
// process's standard error by another way.
struct Outcome
{
    int status;
    std::string out;
    std::string err;
    std::string terminal; // what reached the process's standard error besides `err`
};

// Runs the program on a small built-in image, or on the input file among `arguments`, writing
// into `folder`'s "out".
Outcome runProgram(const TemporaryFolder& folder, std::vector<std::string> arguments,
                   const DemoApplication::OutputObserver& observer = nullptr)
{
    // The small size keeps the built-in image quick to process. It does not change an input file:
    // a 40 by 30 picture still gives 40 by 30 results.
    const std::vector<std::string> common = {"--output-dir", folder.file("out"), "--set", "source.width=64",
                                             "--set",        "source.height=48"};
    arguments.insert(arguments.begin(), common.begin(), common.end());
    std::ostringstream out;
    std::ostringstream err;
    ::testing::internal::CaptureStderr();
    // The process's standard error is being captured from here until the text is fetched after the
    // run, so anything that writes there directly is seen as well.
    DemoApplication application(out, err);
    application.observeOutputs(observer);
    const int status = application.run(arguments);
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    // Checked after each run, because the next test starts the program again in the same process.
    EXPECT_FALSE(Oskan::DataFlow::Library::isInitialized()) << "the program must stop the framework";
    return {status, out.str(), err.str(), terminal};
}

// Follows a whole successful run on the built-in image: silence on the error streams, no framework
// allocation left over, the exact set of files, and a second run that recomputes only what
// changed.
TEST(DemoApplication, RunsTwiceAndWritesEveryOutputItNames)
{
    // The shared scheduler, made by the first controller, lives on: make it before counting.
    Oskan::DataFlow::internal::ControllerImpl::initializeScheduler(Oskan::DataFlow::Controller::getNumberOfThreads());
    // The baseline for the check after the run: a higher count then means that the program left
    // framework objects behind.
    const std::size_t liveBlocks = Oskan::Core::liveAllocations();
    TemporaryFolder folder;
    const Outcome outcome = runProgram(folder, {"--set", "blur.sigma=1.5"});
    ASSERT_EQ(outcome.status, DemoApplication::kSuccess) << outcome.err;
    // The two error texts are joined, so a warning on either stream fails the test.
    EXPECT_EQ(outcome.err + outcome.terminal, "");
    EXPECT_EQ(Oskan::Core::liveAllocations(), liveBlocks);

    std::vector<std::string> expected = {"graph.dot", "input.png", "result-async.png", "result.png"};
    // The picture of the graph is expected only where Graphviz can draw it. Inserting it second,
    // between graph.dot and input.png, keeps the list in the name order that the folder listing is
    // compared in.
    if (GraphvizRenderer::available())
        expected.insert(expected.begin() + 1, "graph.png");
    EXPECT_EQ(TemporaryFolder::entriesOf(folder.file("out")), expected);
    for (const std::string& name : expected)
        EXPECT_NE(outcome.out.find(folder.file("out/" + name)), std::string::npos) << name << " not reported";
    for (const char* name : {"input.png", "result.png", "result-async.png"})
        EXPECT_EQ(ImageFile::read(folder.file("out/" + std::string(name))).pixels.cols, 64) << name;
    // Both values of blur.sigma must be reported: 1.5 comes from the command line and 3 from the
    // program's change before the second run.
    for (const char* text :
         {"blur.sigma = 1.5", "blur.sigma = 3", "completion callback called 1 time(s)", "Node blend [0]"})
        EXPECT_NE(outcome.out.find(text), std::string::npos) << text;

    // The second run recomputes what reads the changed blur and sink, and nothing else.
    const std::string secondRun = outcome.out.substr(outcome.out.find("Run 2"));
    // Blur is changed, and blend and sink follow because they read it or have changed themselves.
    // Source, edges and threshold must keep their outputs.
    for (const auto& [node, rerun] : {std::pair<const char*, bool>{"source", false},
                                      {"blur", true},
                                      {"edges", false},
                                      {"threshold", false},
                                      {"blend", true},
                                      {"sink", true}})
    {
        // The two spaces before the name and the " [0]" after it pick out the node's own report
        // line, not another mention of the name.
        const std::size_t line = secondRun.find(std::string("  ") + node + " [0]");
        ASSERT_NE(line, std::string::npos) << node;
        // Cut at the end of the line, so that a "not processed" in the next node's report is not
        // taken for this one's.
        const std::string report = secondRun.substr(line, secondRun.find('\n', line) - line);
        // A missing "not processed" text means that the node ran, so its absence must agree with
        // the rerun flag.
        EXPECT_EQ(report.find("not processed: its output was kept") == std::string::npos, rerun) << report;
    }
}

// For seven input formats, the copy of the input and both results must carry the input's extension
// and keep its size and channel count.
TEST(DemoApplication, WritesItsResultsInTheFormatOfItsInput)
{
    const cv::Mat colour = TestImages::picture(40, 30, 3);
    // PGM stores a single channel, so it needs a grey picture; the other formats get the colour
    // one.
    const cv::Mat grey = TestImages::picture(40, 30, 1);
    const std::pair<const char*, cv::Mat> inputs[] = {
        {"photo.jpg", colour}, {"photo.tif", colour}, {"photo.webp", colour}, {"photo.bmp", colour},
        {"photo.png", colour}, {"photo.ppm", colour}, {"photo.pgm", grey},
    };
    for (const auto& [name, image] : inputs)
    {
        SCOPED_TRACE(name);
        TemporaryFolder folder;
        const std::string input = folder.file(name);
        const std::string extension = std::filesystem::path(name).extension().string();
        TestImages::writeBytes(input, TestImages::encoded(extension, image));
        const Outcome outcome = runProgram(folder, {input});
        ASSERT_EQ(outcome.status, DemoApplication::kSuccess) << outcome.err;
        EXPECT_EQ(outcome.err + outcome.terminal, "");
        // Only the shape is compared, since the results are processed pictures and some of the
        // formats lose detail when encoding.
        for (const std::string stem : {"input", "result", "result-async"})
        {
            const ImageData written = ImageFile::read(folder.file("out/" + stem + extension));
            EXPECT_EQ(written.pixels.size(), image.size()) << stem;
            EXPECT_EQ(written.pixels.channels(), image.channels()) << stem;
        }
    }
}

// Each refusal must come before any work: status 2, the expected message, no normal output and an
// empty folder. The named images are not created here, so a program that opened them first would
// report another error.
TEST(DemoApplication, RefusesABadCommandLineWithStatusTwoAndWritesNothing)
{
    const std::string cpus = std::to_string(AvailableCpus::count());
    // Ends with an open quote; each case adds the refused value and the closing quote, as in
    // "two'".
    const std::string threadRange = "--threads takes 1 to " + cpus + " (the CPUs this process may use), not '";
    // One more than the available CPUs is the smallest count above the range, as 0 is the largest
    // below it.
    const std::string tooMany = std::to_string(AvailableCpus::count() + 1);
    // The arguments, then the beginning of the expected message. The batch cases give two inputs,
    // because their rules apply only from the second input on.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--threads", "0"}, threadRange + "0'"},
        {{"--threads", tooMany}, threadRange + tooMany + "'"},
        {{"--threads", "two"}, threadRange + "two'"},
        {{"--threads", "-1"}, threadRange + "-1'"},
        {{"--memory-limit", "0"}, "--memory-limit takes a number of MiB from 1 to 1099511627776, not '0'"},
        {{"--memory-limit", "1G"}, "--memory-limit takes a number of MiB from 1 to 1099511627776, not '1G'"},
        {{"--set"}, "option --set needs a value"},
        {{"--graph", "g.json", "one.png", "two.png"},
         "--graph runs the graph of a document on one input, not on a batch"},
        {{"--set", "sink.path=x.png", "one.png", "two.png"}, "a batch sets sink.path for each image itself"},
        {{"--set", "source.path=x.png", "one.png", "two.png"}, "a batch sets source.path for each image itself"},
        {{"--set", "blur.sigma=fast", "one.png", "two.png"}, "bad value for blur.sigma"},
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
        // Searching backwards from position 0 can match only at the start, so this tests a prefix;
        // whatever follows the expected words is left open.
        EXPECT_EQ(outcome.err.rfind("image_pipeline: " + message, 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(folder.entries().empty());
    }
}

// Covers files that are absent, cut short, damaged inside or of an unsuitable kind. Whatever the
// decoder makes of them, the user must see one line with the path, and the output folder must not
// appear.
TEST(DemoApplication, NamesABadInputFileInOneLineWithStatusOneAndCreatesNoOutputFolder)
{
    // Noise hardly compresses, so a third of this file ends well inside the pixel data.
    const BinaryFile::Bytes png = TestImages::encoded(".png", TestImages::noise(32, 32, CV_8UC3));
    const BinaryFile::Bytes jpeg = TestImages::encoded(".jpg", TestImages::picture(32, 32, 3));
    BinaryFile::Bytes damagedJpeg = jpeg;
    // Flips bits in 64 bytes from the middle on. XOR with a value other than zero changes each of
    // them while the length stays the same, so the damage shows only when the data is decoded.
    for (std::size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 64; ++i)
        damagedJpeg[i] ^= 0x55;
    // Empty bytes mean that the file is not created at all. The header of short.ppm promises 4 by
    // 4 pixels of three bytes, 48 in all, but only 3 bytes follow it.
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
        // The first newline must be the last character, which allows exactly one line.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        // Image libraries may print their own warnings straight to standard error, past the
        // program's stream; none may get through.
        EXPECT_EQ(outcome.terminal, "");
        EXPECT_FALSE(std::filesystem::exists(folder.file("out")));
    }
}

// Both options print and end with success without running the graph, so nothing is written even
// though an output folder was given.
TEST(DemoApplication, ListsEveryNodeTypeWithItsParametersAndShowsHelp)
{
    TemporaryFolder folder;
    const Outcome list = runProgram(folder, {"--list"});
    EXPECT_EQ(list.status, DemoApplication::kSuccess);
    // Samples the listing: an identifier for each of the six node types, one version, and default
    // values of several parameters.
    for (const char* text :
         {"clientID(image.source)", "clientID(image.blur)", "version(3)", "clientID(image.edges)",
          "clientID(image.threshold)", "clientID(image.blend)", "clientID(image.sink)", "blur.sigma = 2",
          "threshold.level = 64", "blend.weight = 0.5", "sink.path = result.png", "source.pixelLimit = 268435456"})
        EXPECT_NE(list.out.find(text), std::string::npos) << text;
    EXPECT_TRUE(folder.entries().empty());

    const Outcome help = runProgram(folder, {"--help"});
    EXPECT_EQ(help.status, DemoApplication::kSuccess);
    EXPECT_EQ(help.out.rfind("usage: image_pipeline", 0), 0u);
    for (const char* text : {"No output replaces the input file", "a named pipe, a device", "143 cancelled (SIGTERM)"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

// The names in the order in which the program finishes them, not in name order. The signal test
// relies on this: its first n entries must be the files that exist after n outputs.
std::vector<std::string> outputNames()
{
    std::vector<std::string> names = {"result.png", "input.png", "result-async.png", "graph.dot"};
    // Drawing the picture of the graph is the last step, so it goes at the end and only where
    // Graphviz is available.
    if (GraphvizRenderer::available())
        names.push_back("graph.png");
    return names;
}

// Raises `signal` once the `count`-th output is finished, and waits until the watcher has it.
DemoApplication::OutputObserver signalAfter(std::size_t count, int signal)
{
    // The counter is shared because the lambda is copied into the observer and its captured values
    // are constant; every copy then counts on the same number.
    auto finished = std::make_shared<std::size_t>(0);
    return [=](const std::string&, const InterruptWatcher& interrupt) {
        // Counts first, then compares, so the signal is raised at exactly one output and later
        // calls return at once.
        if (++*finished != count)
            return;
        ::kill(::getpid(), signal);
        // Returning earlier could let the program begin its next output before it knows of the
        // signal, and the set of files would then vary. The wait is limited to about a minute, so
        // a lost signal fails the test instead of hanging it.
        for (int i = 0; i < 60000 && !interrupt.raised(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
}

// Tries each point between outputs with both signals, including the one after the last file, where
// the run must still end as cancelled.
TEST(DemoApplication, ASignalAtAnyMomentEndsTheRunWithEveryFinishedOutputListedAndNoPartialFile)
{
    const std::vector<std::string> names = outputNames();
    for (std::size_t finished = 1; finished <= names.size(); ++finished)
        for (const int signal : {SIGINT, SIGTERM})
        {
            SCOPED_TRACE(std::to_string(finished) + " output(s) finished, signal " + std::to_string(signal));
            TemporaryFolder folder;
            const Outcome outcome = runProgram(folder, {}, signalAfter(finished, signal));
            EXPECT_EQ(outcome.status, signal == SIGINT ? DemoApplication::kCancelled : DemoApplication::kTerminated);
            EXPECT_NE(outcome.out.find("Cancelled.\n\nOutput files:"), std::string::npos) << outcome.out;
            // With 2 outputs finished these are result.png and input.png, the first two in the
            // order of writing. Sorting then puts them in the order of the folder listing.
            std::vector<std::string> written(names.begin(), names.begin() + std::ptrdiff_t(finished));
            std::sort(written.begin(), written.end());
            EXPECT_EQ(TemporaryFolder::entriesOf(folder.file("out")), written);
            // A file must be listed exactly when it was finished: the first ones have to appear in
            // the output and the rest must not.
            for (std::size_t i = 0; i < names.size(); ++i)
                EXPECT_EQ(outcome.out.find(folder.file("out/" + names[i])) != std::string::npos, i < finished)
                    << names[i];
        }
}

// What a refused run leaves: status 1, one line naming `path`, and nothing written.
void expectRefusedBeforeAnyWork(const Outcome& outcome, const std::string& path, const std::string& problem)
{
    // The error text is compared whole, so there can be no second message, and the empty normal
    // output shows that no run was reported.
    EXPECT_EQ(outcome.status, DemoApplication::kFailure);
    EXPECT_EQ(outcome.err, "image_pipeline: " + path + ": not replaced: " + problem + "\n");
    EXPECT_EQ(outcome.out, "");
}

// One way in which an output can fall on the input file, by the same name or by another name for
// the same file.
struct ProtectedInputCase
{
    const char* name;
    // Where the input is, relative to the folder; "out/..." puts it among the outputs.
    const char* input;
    // The output that would replace it; one outside "out" is given as sink.path.
    const char* output;
    // The output is a hard link to the input rather than its name.
    bool hardLink;
};

// The input must survive whether it bears the name of a standard output, is given as sink.path, or
// is reached through a hard link. The last case has two different paths, so comparing names would
// not find it.
TEST(DemoApplication, NeverReplacesItsInputWhateverNameLeadsToIt)
{
    const BinaryFile::Bytes png = TestImages::encoded(".png", TestImages::noise(32, 24, CV_16UC3));
    const ProtectedInputCase cases[] = {
        {"the input copy", "out/input.png", "out/input.png", false},
        {"the result", "out/result.png", "out/result.png", false},
        {"the second result", "out/result-async.png", "out/result-async.png", false},
        {"sink.path", "photo.png", "photo.png", false},
        {"a hard link to it", "photo.png", "link.png", true},
    };
    for (const ProtectedInputCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        // Made in advance, because some cases place the input among the outputs.
        std::filesystem::create_directory(folder.file("out"));
        const std::string input = folder.file(c.input);
        const std::string output = folder.file(c.output);
        TestImages::writeBytes(input, png);
        if (c.hardLink)
            std::filesystem::create_hard_link(input, output);
        std::vector<std::string> arguments = {input};
        // Names under "out/" are ones the program writes by itself, so the input alone is enough.
        // Any other output has to be requested through sink.path.
        if (std::string(c.output).rfind("out/", 0) != 0)
            arguments = {"--set", "sink.path=" + output, input};
        const Outcome outcome = runProgram(folder, arguments);
        // The message names the output, not the input; for the hard link that is link.png, while
        // the input is photo.png.
        expectRefusedBeforeAnyWork(outcome, output, "it is the input file");
        EXPECT_EQ(BinaryFile::read(input, png.size()), png);
        // If the input lies in the output folder it must be the only file there; otherwise the
        // folder must still be empty.
        EXPECT_EQ(TemporaryFolder::entriesOf(folder.file("out")).size(),
                  input.find("/out/") == std::string::npos ? 0u : 1u);
    }
}

// A kind of file that is not a regular one, the words the refusal uses for it, and a function that
// creates it at a given path.
struct SpecialFileCase
{
    const char* name;
    const char* problem;
    std::function<bool(const std::string& path)> make; // false when the system refused
};

// Puts each kind of file at three places: an output beside the result, the result itself, and a
// path outside the output folder. Each must be refused before any work and left as it was.
void expectSpecialFilesKept(const std::vector<SpecialFileCase>& cases)
{
    for (const SpecialFileCase& c : cases)
        for (const char* output : {"out/graph.dot", "out/result.png", "elsewhere.png"})
        {
            SCOPED_TRACE(std::string(c.name) + " at " + output);
            TemporaryFolder folder;
            std::filesystem::create_directory(folder.file("out"));
            const std::string path = folder.file(output);
            // Skipping returns from this function only, leaving out the remaining kinds and
            // places; checks in the calling test still run.
            if (!c.make(path))
                GTEST_SKIP() << c.name << " cannot be made here";
            struct stat before = {};
            // lstat describes a symbolic link itself, where stat would follow it and report on the
            // target.
            ASSERT_EQ(::lstat(path.c_str(), &before), 0);
            std::vector<std::string> arguments;
            // Only the path outside "out" has to be asked for; the program writes the other two
            // names anyway.
            if (std::string(output) == "elsewhere.png")
                arguments = {"--set", "sink.path=" + path};
            const Outcome outcome = runProgram(folder, arguments);
            expectRefusedBeforeAnyWork(outcome, path, c.problem);
            struct stat after = {};
            ASSERT_EQ(::lstat(path.c_str(), &after), 0);
            // The same inode and mode show that the original object is still there and was not
            // removed and made again under its name.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            // A first letter of "o" marks the paths under "out/", where the special file must be
            // the only entry; for elsewhere.png the folder stays empty.
            EXPECT_EQ(TemporaryFolder::entriesOf(folder.file("out")).size(), output[0] == 'o' ? 1u : 0u);
        }
}

TEST(DemoApplication, NeverReplacesAnythingButARegularFile)
{
    // The link's target lives in a folder of its own, so it does not count among the entries
    // checked for each case.
    TemporaryFolder target;
    const std::string targetFile = target.file("target.png");
    const BinaryFile::Bytes targetBytes = TestImages::encoded(".png", TestImages::noise(8, 8, CV_8UC3));
    TestImages::writeBytes(targetFile, targetBytes);
    expectSpecialFilesKept({
        {"a named pipe", "a named pipe, not a regular file",
         [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
        {"a folder", "a folder, not a regular file",
         [](const std::string& path) { return std::filesystem::create_directory(path); }},
        {"a symbolic link", "a symbolic link, not a regular file",
         [&](const std::string& path) {
             // Throws on failure instead of returning a flag, so reaching the next line means that
             // the link exists.
             std::filesystem::create_symlink(targetFile, path);
             return true;
         }},
    });
    EXPECT_EQ(BinaryFile::read(targetFile, targetBytes.size()), targetBytes); // not written through the links
}

TEST(DemoApplication, NeverReplacesADeviceNode)
{
    // A node of /dev/null's numbers, made in the test's folder: mknod needs privileges.
    expectSpecialFilesKept({{"a device node", "a device, not a regular file", [](const std::string& path) {
                                 // Without the needed privileges mknod fails, the function returns
                                 // false and the test is skipped rather than failed.
                                 return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
                             }}});
}

// An empty path is a mistake in the request, not a failure to write, so it must give status 2 and
// be found before the output folder is made.
TEST(DemoApplication, RefusesAnEmptySinkPathAsABadCommandLine)
{
    TemporaryFolder folder;
    const Outcome outcome = runProgram(folder, {"--set", "sink.path="});
    EXPECT_EQ(outcome.status, DemoApplication::kUsageError);
    // The expected text includes the newline, so the whole first line is compared and not just its
    // beginning.
    EXPECT_EQ(outcome.err.rfind("image_pipeline: sink.path is empty: it names the file the result is written to\n", 0),
              0u)
        << outcome.err;
    EXPECT_TRUE(folder.entries().empty());
}

} // namespace
} // namespace ImagePipelineTest
