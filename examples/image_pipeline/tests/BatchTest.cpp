// The image_pipeline program on two or more inputs: one result per image in the output folder,
// failures that leave the rest going, results whose names collide refused before any work,
// cancellation, the memory limit on the images run at once, and the progress it shows.
#include "TemporaryFolder.h"
#include "TestImages.h"

#include "app/AvailableCpus.h"
#include "app/CommandLine.h"
#include "app/DemoApplication.h"
#include "app/InterruptWatcher.h"
#include "io/ImageFile.h"
#include "io/ImageMemory.h"

#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/controllers/Controller.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace ImagePipelineTest {
namespace {

using namespace ImagePipeline;

// What one run of the program leaves behind: its exit status and the text of the two string
// streams it was given in place of standard output and standard error.
struct BatchOutcome
{
    int status;
    std::string out;
    std::string err;
};

// What a test may vary besides the arguments. The defaults give a run that is not on a terminal
// and has no callbacks.
struct BatchSetup
{
    bool terminal = false;
    BatchRun::Observer observer;
};

// The scheduler's threads, as the test program set them (the batch asks for as many).
std::string schedulerThreads()
{
    return std::to_string(Oskan::DataFlow::Controller::getNumberOfThreads());
}

// Runs the program on `inputs` with `arguments`, into `folder`'s "out".
BatchOutcome runBatch(const TemporaryFolder& folder, const std::vector<std::string>& inputs,
                      std::vector<std::string> arguments = {}, const BatchSetup& setup = {})
{
    // The final order is the output folder and thread count, the caller's options, then the
    // inputs. With {"--memory-limit", "4"} and two images, the limit stands after --threads and
    // before the first path.
    const std::vector<std::string> common = {"--output-dir", folder.file("out"), "--threads", schedulerThreads()};
    arguments.insert(arguments.begin(), common.begin(), common.end());
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    std::ostringstream out;
    std::ostringstream err;
    DemoApplication application(out, err);
    application.setTerminal(setup.terminal);
    application.observeBatch(setup.observer);
    // The same callback is registered for outputs too, but only when the test set one, so an empty
    // function is not passed on here.
    if (setup.observer.written)
        application.observeOutputs(setup.observer.written);
    const int status = application.run(arguments);
    // The tests run the program again and again in one process, so a framework left initialized
    // here would carry over into the next run.
    EXPECT_FALSE(Oskan::DataFlow::Library::isInitialized()) << "the program must stop the framework";
    return {status, out.str(), err.str()};
}

// Writes `name` into the folder as OpenCV encodes a picture by its extension; returns its path.
std::string writeImage(const TemporaryFolder& folder, const std::string& name, int cols = 48, int rows = 32,
                       int channels = 3)
{
    // A name may hold a subfolder, as "in/a.png" does, so the parent folder is made first. The
    // extension alone chooses the encoding, and the caller must ask for a channel count that the
    // format can hold.
    const std::string path = folder.file(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string extension = std::filesystem::path(name).extension().string();
    TestImages::writeBytes(path, TestImages::encoded(extension, TestImages::picture(cols, rows, channels)));
    return path;
}

// Counts matches that do not overlap, since each search resumes after the end of the last match:
// "aa" occurs twice in "aaaa". The part must not be empty, because the search would then stay at
// one position and not end.
std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// One damaged file among five good ones must cost only its own result. The run still ends with the
// failure status, names the file when it fails and again in the closing list, and counts the
// images that were written.
TEST(Batch, GivesEachImageOneResultInItsFormatAndGoesOnPastAFileThatFails)
{
    TemporaryFolder folder;
    const std::vector<std::string> inputs = {
        writeImage(folder, "in/a.png"),
        writeImage(folder, "in/b.jpg"),
        writeImage(folder, "in/c.tif"),
        writeImage(folder, "in/d.bmp"),
        writeImage(folder, "in/e.pgm", 48, 32, 1),
    };
    const std::string broken = folder.file("in/broken.png");
    // The file starts as a PNG does but ends after eleven bytes, before any picture data, so it
    // cannot be decoded.
    TestImages::writeBytes(broken, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0});
    std::vector<std::string> all = inputs;
    // Placed third, between b.jpg and c.tif, so that good images come both before and after the
    // failure.
    all.insert(all.begin() + 2, broken);

    const BatchOutcome outcome = runBatch(folder, all, {"--set", "blur.sigma=3"});
    EXPECT_EQ(outcome.status, DemoApplication::kFailure);
    const std::vector<std::string> results = {"a.png", "b.jpg", "c.tif", "d.bmp", "e.pgm"};
    // The listing is compared as a whole, so a leftover of broken.png or a temporary file would
    // fail the test as surely as a missing result.
    EXPECT_EQ(TemporaryFolder::entriesOf(folder.file("out")), results);
    for (std::size_t i = 0; i < results.size(); ++i)
    {
        SCOPED_TRACE(results[i]);
        const std::string result = folder.file("out/" + results[i]);
        // The format is taken from the headers of both files, so a result with the right name but
        // another encoding is caught.
        EXPECT_EQ(ImageFile::readHeader(result).format, ImageFile::readHeader(inputs[i]).format);
        EXPECT_EQ(ImageFile::read(result).pixels.size(), cv::Size(48, 32));
        // The leading "] " ties the match to the end of a progress counter such as "[3/6]", and
        // the count of one rules out a line reported twice.
        EXPECT_EQ(countOf(outcome.out, "] " + inputs[i] + " -> " + result + "\n"), 1u) << outcome.out;
    }
    EXPECT_EQ(countOf(outcome.err, "image_pipeline: " + broken + ": "), 1u) << outcome.err;
    // This is the summary after the runs, apart from the message above: the number of failed
    // files, then each path on an indented line.
    EXPECT_NE(outcome.err.find("image_pipeline: 1 file(s) failed:\n  " + broken + "\n"), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.out.find("5 of 6 images written to " + folder.file("out")), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("graph"), std::string::npos) << "a batch writes no graph files unless asked";
}

// A batch must give the same pixels as running the program on each image alone with the same
// settings. The second image has another size, so a result mixed up with its neighbour's would
// show.
TEST(Batch, ProcessesEachImageAsTheDemonstrationsFirstRunDoes)
{
    TemporaryFolder folder;
    const std::vector<std::string> inputs = {writeImage(folder, "a.png"), writeImage(folder, "b.png", 40, 40)};
    const BatchOutcome outcome = runBatch(folder, inputs, {"--set", "blur.sigma=3.5", "--set", "threshold.level=90"});
    ASSERT_EQ(outcome.status, DemoApplication::kSuccess) << outcome.err;
    for (const char* name : {"a.png", "b.png"})
    {
        SCOPED_TRACE(name);
        // Each single run gets its own folder, because its result is called result.png whatever
        // the input's name is and would meet the previous one in a shared folder.
        TemporaryFolder alone;
        std::ostringstream out;
        std::ostringstream err;
        const int status = DemoApplication(out, err).run({"--output-dir", alone.file("out"), "--set", "blur.sigma=3.5",
                                                          "--set", "threshold.level=90", folder.file(name)});
        ASSERT_EQ(status, DemoApplication::kSuccess) << err.str();
        // Decoded pixels are compared rather than file bytes. The single run's result.png comes
        // from its first run, which uses the settings given here; its second run writes
        // result-async.png.
        EXPECT_TRUE(TestImages::identical(ImageFile::read(folder.file("out/" + std::string(name))).pixels,
                                          ImageFile::read(alone.file("out/result.png")).pixels));
    }
}

// One set of inputs whose results must be refused, with the result that the message names and the
// reason it gives.
struct CollisionCase
{
    const char* name;
    // Files to make in the folder, then the inputs as given ("=" stands for the folder).
    std::vector<const char*> files;
    // Kept apart from the files, since one file can be given more than once.
    std::vector<const char*> inputs;
    const char* outputDirectory; // relative to the folder
    const char* refused;         // the result named in the refusal, relative to the folder
    // The text after the result's path in the message. Each "=" in it is replaced by the folder's
    // path before the comparison.
    const char* problem;
};

// Collisions are found from the names of all results together, before the output folder is made.
// In the third case a.jpg and a.jpeg both lead to out/a.jpg, so comparing the input names alone
// would miss it.
TEST(Batch, RefusesResultsThatCollideOrReplaceAnInputBeforeAnyWork)
{
    const CollisionCase cases[] = {
        {"one name from two folders",
         {"x/a.png", "y/a.png"},
         {"x/a.png", "y/a.png"},
         "out",
         "out/a.png",
         "the result of both =/x/a.png and =/y/a.png (rename one of them)"},
        {"one file given twice",
         {"a.png", "b.png"},
         {"a.png", "b.png", "a.png"},
         "out",
         "out/a.png",
         "the result of both =/a.png and =/a.png (rename one of them)"},
        {"two extensions of one format",
         {"a.jpg", "a.jpeg"},
         {"a.jpg", "a.jpeg"},
         "out",
         "out/a.jpg",
         "the result of both =/a.jpg and =/a.jpeg (rename one of them)"},
        {"results into the inputs' folder",
         {"a.png", "b.png"},
         {"a.png", "b.png"},
         ".",
         "./a.png",
         "not replaced: it is an input file"},
    };
    for (const CollisionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        std::vector<std::string> inputs;
        for (const char* file : c.files)
            writeImage(folder, file);
        for (const char* input : c.inputs)
            inputs.push_back(folder.file(input));
        // Taken after the inputs are written, so any later difference comes from the program.
        const std::vector<std::string> before = folder.entries();
        std::ostringstream out;
        std::ostringstream err;
        // The arguments are built here rather than by runBatch, which fixes the output folder to
        // "out", while the last case writes into the inputs' own folder.
        std::vector<std::string> arguments = {"--output-dir", folder.file(c.outputDirectory), "--threads",
                                              schedulerThreads()};
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        const int status = DemoApplication(out, err).run(arguments);
        EXPECT_EQ(status, DemoApplication::kFailure);
        std::string problem = c.problem;
        // "=/x/a.png" becomes the folder's path followed by "/x/a.png". The search starts from the
        // beginning each time, so the loop ends only because the folder's path itself holds no
        // "=".
        for (std::size_t at = problem.find('='); at != std::string::npos; at = problem.find('='))
            problem.replace(at, 1, folder.path());
        // The whole error text is compared, so only one collision may be reported. In the last
        // case both a.png and b.png would replace an input, yet the message names a.png alone.
        EXPECT_EQ(err.str(), "image_pipeline: " + folder.file(c.refused) + ": " + problem + "\n");
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(folder.entries(), before) << "nothing written, no output folder made";
    }
}

// Raises `signal` once `count` results are written, and waits until the watcher has it.
BatchRun::Observer signalAfter(std::size_t count, int signal, std::shared_ptr<std::vector<std::string>> started,
                               std::shared_ptr<std::vector<std::string>> written)
{
    // The callbacks keep copies of the shared pointers, so the test can read both lists after the
    // run. They append without a lock and so rely on being called one at a time.
    BatchRun::Observer observer;
    observer.started = [=](const BatchItem& item, std::uint64_t) { started->push_back(item.input); };
    observer.written = [=](const std::string& path, const InterruptWatcher& interrupt) {
        // The path is added before the comparison, so the result that triggers the signal counts
        // as finished. Comparing for equality raises the signal once, even if more results follow.
        written->push_back(path);
        if (written->size() != count)
            return;
        ::kill(::getpid(), signal);
        // Holding the callback until the watcher has the signal keeps the run from going on before
        // the interrupt is known. The wait gives up after 60000 sleeps of a millisecond, about a
        // minute.
        for (int i = 0; i < 60000 && !interrupt.raised(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    return observer;
}

// Interrupts a batch of eight images after one or three results, with either signal, and checks
// the status, the summary, the number of images started and the files left behind.
TEST(Batch, ASignalStartsNoFurtherImageAndKeepsEveryFinishedResultWithNoPartialFile)
{
    // The batch is given the scheduler's thread count, which also bounds how many images can be in
    // flight when the signal comes.
    const std::size_t atOnce = Oskan::DataFlow::Controller::getNumberOfThreads();
    for (const std::size_t finished : {std::size_t(1), std::size_t(3)})
        for (const int signal : {SIGINT, SIGTERM})
        {
            SCOPED_TRACE(std::to_string(finished) + " result(s) written, signal " + std::to_string(signal));
            TemporaryFolder folder;
            std::vector<std::string> inputs;
            for (int i = 0; i < 8; ++i)
                inputs.push_back(writeImage(folder, "in/" + std::to_string(i) + ".png", 96, 64));
            const auto started = std::make_shared<std::vector<std::string>>();
            const auto written = std::make_shared<std::vector<std::string>>();
            BatchSetup setup;
            setup.observer = signalAfter(finished, signal, started, written);
            const BatchOutcome outcome = runBatch(folder, inputs, {}, setup);

            EXPECT_EQ(outcome.status, signal == SIGINT ? DemoApplication::kCancelled : DemoApplication::kTerminated);
            // The number in the summary must agree with the results the observer saw, which may be
            // more than the count that triggered the signal.
            EXPECT_NE(outcome.out.find("Cancelled: no further image was started.\n" + std::to_string(written->size()) +
                                       " of 8 images written"),
                      std::string::npos)
                << outcome.out;
            // The images in flight when the signal came may finish; none starts after it.
            EXPECT_GE(written->size(), finished);
            // The image that raised the signal is among the finished ones, so at most atOnce - 1
            // others can still complete. With 4 threads and 3 finished, up to 6 results may be
            // written, and the next check allows up to 7 starts.
            EXPECT_LE(written->size(), finished + atOnce - 1);
            EXPECT_LE(started->size(), finished + atOnce);
            std::vector<std::string> names;
            for (const std::string& path : *written)
                names.push_back(std::filesystem::path(path).filename().string());
            // Results may finish in any order, while the folder listing is compared in name order.
            std::sort(names.begin(), names.end());
            EXPECT_EQ(TemporaryFolder::entriesOf(folder.file("out")), names) << "no partial or temporary file";
            // Reading each result back at its full size shows that those written around the signal
            // are complete.
            for (const std::string& path : *written)
                EXPECT_EQ(ImageFile::read(path).pixels.size(), cv::Size(96, 64)) << path;
        }
}

// A memory limit, expressed in images rather than bytes so that the test does not depend on the
// estimate itself, and the number of images that should run together under it.
struct MemoryCase
{
    // The limit in MiB as a multiple of one image's estimate.
    double images;
    std::size_t expectedAtOnce; // capped by the scheduler's threads
};

// Tracks how many images run together, and their summed estimates, through the started and ended
// callbacks. The peak must equal the expected number, so a batch that is too cautious fails as
// well as one that goes over the limit.
TEST(Batch, NeverRunsMoreImagesAtOnceThanTheMemoryLimitHolds)
{
    TemporaryFolder folder;
    std::vector<std::string> inputs;
    for (int i = 0; i < 6; ++i)
        inputs.push_back(writeImage(folder, "in/" + std::to_string(i) + ".png", 640, 480));
    // All six images have the same size and format, so the estimate of the first one holds for
    // each.
    const std::uint64_t imageBytes = ImageMemory::peakBytes(ImageFile::readHeader(inputs.front()));
    // The limit is cut down to whole MiB below, which takes away less than 1 MiB. With images
    // above 4 MiB that is less than a quarter of one, so 1.5 images still leaves room for one.
    ASSERT_GT(imageBytes, std::uint64_t(4) << 20);
    const std::size_t threads = Oskan::DataFlow::Controller::getNumberOfThreads();
    // Room for 1.5 images runs one at a time and room for 2.2 runs two; 50 is more than the six
    // inputs need, so only their number and the threads bound it.
    const MemoryCase cases[] = {
        {1.5, 1}, {2.2, std::min<std::size_t>(2, threads)}, {50, std::min<std::size_t>(6, threads)}};
    for (const MemoryCase& c : cases)
    {
        // The shift rounds down to whole MiB, the unit of the option. For an estimate of 10 MiB, a
        // factor of 2.2 gives a limit of 22.
        const std::uint64_t limitMib = std::uint64_t(c.images * double(imageBytes)) >> 20;
        SCOPED_TRACE("limit " + std::to_string(limitMib) + " MiB");
        auto atOnce = std::make_shared<std::size_t>(0);
        auto peak = std::make_shared<std::size_t>(0);
        auto bytesAtOnce = std::make_shared<std::uint64_t>(0);
        auto peakBytes = std::make_shared<std::uint64_t>(0);
        BatchSetup setup;
        setup.observer.started = [=](const BatchItem&, std::uint64_t bytes) {
            *peak = std::max(*peak, ++*atOnce);
            *bytesAtOnce += bytes;
            *peakBytes = std::max(*peakBytes, *bytesAtOnce);
            EXPECT_EQ(bytes, imageBytes);
        };
        // The ended callback gets the same estimate as the started one, so subtracting it brings
        // the sum back down.
        setup.observer.ended = [=](const BatchItem&, std::uint64_t bytes) {
            --*atOnce;
            *bytesAtOnce -= bytes;
        };
        // A fresh output folder for each limit, so that the results of the previous case are not
        // in the way; the inputs are shared.
        TemporaryFolder run;
        const BatchOutcome outcome = runBatch(run, inputs, {"--memory-limit", std::to_string(limitMib)}, setup);
        ASSERT_EQ(outcome.status, DemoApplication::kSuccess) << outcome.err;
        EXPECT_EQ(run.entries().size(), 1u);
        EXPECT_EQ(TemporaryFolder::entriesOf(run.file("out")).size(), inputs.size());
        // Checks the number of images, while the next line checks their bytes against the limit
        // the program was really given, after rounding.
        EXPECT_EQ(*peak, c.expectedAtOnce);
        EXPECT_LE(*peakBytes, limitMib << 20);
        // Every start must have been matched by an end, also for the last images.
        EXPECT_EQ(*atOnce, 0u);
    }
}

// An image whose estimate alone exceeds the limit could never be admitted, so it must fail with a
// message instead of waiting, and must not hold up the small one after it.
TEST(Batch, FailsAnImageThatNeedsMoreThanTheMemoryLimitAndRunsTheOthers)
{
    TemporaryFolder folder;
    const std::string large = writeImage(folder, "in/large.png", 1024, 768);
    const std::string small = writeImage(folder, "in/small.png", 64, 48);
    // Rounds up to whole MiB as the message does: 4 MiB and one byte gives 5. Rounding down could
    // produce a message saying that 4 MiB is more than the limit of 4.
    const std::uint64_t largeMib = (ImageMemory::peakBytes(ImageFile::readHeader(large)) + (1 << 20) - 1) >> 20;
    const BatchOutcome outcome = runBatch(folder, {large, small}, {"--memory-limit", "4"});
    EXPECT_EQ(outcome.status, DemoApplication::kFailure);
    EXPECT_NE(outcome.err.find("image_pipeline: " + large + ": needs about " + std::to_string(largeMib) +
                               " MiB, more than the memory limit of 4 MiB (--memory-limit)\n"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(TemporaryFolder::entriesOf(folder.file("out")), std::vector<std::string>{"small.png"});
}

// Runs the same four images once as on a terminal and once as into a pipe. A terminal line is
// redrawn after a carriage return, which would only clutter a log, so the pipe must get none.
TEST(Batch, ShowsProgressInPlaceOnATerminalAndAsPlainLinesOtherwise)
{
    TemporaryFolder folder;
    std::vector<std::string> inputs;
    for (int i = 0; i < 4; ++i)
        inputs.push_back(writeImage(folder, "in/" + std::to_string(i) + ".png"));
    for (const bool terminal : {false, true})
    {
        SCOPED_TRACE(terminal ? "terminal" : "pipe");
        TemporaryFolder run;
        BatchSetup setup;
        setup.terminal = terminal;
        const BatchOutcome outcome = runBatch(run, inputs, {}, setup);
        ASSERT_EQ(outcome.status, DemoApplication::kSuccess) << outcome.err;
        if (terminal)
        {
            // A lower bound only, since the line may be redrawn more often than once per image.
            EXPECT_GE(countOf(outcome.out, "\r"), inputs.size());
        }
        else
        {
            EXPECT_EQ(countOf(outcome.out, "\r"), 0u);
        }
        // Each count from 1/4 to 4/4 must appear: once as a "[1/4] " line in a pipe, or at least
        // once as a redrawn "1/4 done" on a terminal, never in the other's form.
        for (std::size_t done = 1; done <= inputs.size(); ++done)
        {
            const std::string of = std::to_string(done) + "/" + std::to_string(inputs.size());
            EXPECT_EQ(countOf(outcome.out, "[" + of + "] "), terminal ? 0u : 1u) << outcome.out;
            EXPECT_GE(countOf(outcome.out, "\r" + of + " done"), terminal ? 1u : 0u) << outcome.out;
        }
        if (terminal)
        {
            // The escape sequence erases the rest of the line, so that no tail of a longer text
            // stays visible. The newline after it puts the summary on a line of its own.
            EXPECT_NE(outcome.out.find("4/4 done\033[K\n4 of 4 images written"), std::string::npos) << outcome.out;
        }
    }
}

// The numbers in the help text are compared with the functions that supply them, because they
// depend on the machine. One input is not a batch; two are.
TEST(Batch, HelpGivesTheDefaultsOfThreadsAndMemory)
{
    const std::string help = CommandLine::usage();
    EXPECT_NE(help.find("here " + std::to_string(CommandLine::defaultMemoryLimitMib()) + " MiB"), std::string::npos)
        << help;
    EXPECT_NE(help.find("1 to " + std::to_string(AvailableCpus::count())), std::string::npos) << help;
    EXPECT_EQ(CommandLine::parse({"a.png"}).memoryLimitMib, CommandLine::defaultMemoryLimitMib());
    EXPECT_EQ(CommandLine::parse({"--memory-limit", "300", "a.png"}).memoryLimitMib, 300u);
    EXPECT_FALSE(CommandLine::parse({"a.png"}).isBatch());
    EXPECT_TRUE(CommandLine::parse({"a.png", "b.png"}).isBatch());
}

} // namespace
} // namespace ImagePipelineTest
