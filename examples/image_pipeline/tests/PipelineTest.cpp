// The pipeline's output against the whole-image OpenCV calls, bit for bit, for synchronous and
// asynchronous runs, and its runs that are cancelled or fail; ctest runs these tests with a
// scheduler of 2 threads and again with 1 thread.
#include "TemporaryFolder.h"
#include "TestImages.h"

#include "app/InterruptWatcher.h"
#include "image/DefaultImage.h"
#include "io/ImageFile.h"
#include "kernels/BlendKernel.h"
#include "kernels/EdgeKernel.h"
#include "kernels/GaussianBlurKernel.h"
#include "kernels/ThresholdKernel.h"
#include "nodes/BlendNode.h"
#include "nodes/GaussianBlurNode.h"
#include "nodes/ImageNodeTypes.h"
#include "nodes/ImageSinkNode.h"
#include "nodes/ImageSourceNode.h"
#include "nodes/ThresholdNode.h"
#include "pipeline/Pipeline.h"
#include "pipeline/PipelineError.h"
#include "pipeline/UsageError.h"

#include "support/LibraryTest.h"

#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>

#include <unistd.h>

namespace ImagePipelineTest {
namespace {

using namespace ImagePipeline;
using Oskan::DataFlow::Controller;
using Oskan::DataFlow::String;

// Runs the whole pipeline and compares the file it writes with the same kernels applied to the
// full image in one call. The fixture builds a new pipeline for each test on a 96 x 64 default
// image, with the result going to a temporary folder. The cancellation tests register plain
// functions as processing callbacks, which hold a node back until the cancellation has surely
// come; they talk to the test through globals set before the run. After a cancelled or failed run
// the folder must be empty and the same pipeline must work again. This constant is the interval in
// seconds passed to asynchronous runs.
constexpr double kPollSeconds = 0.01;

// Only the exact value "1" asks for one thread; an unset variable or another text means 2.
std::size_t requestedThreads()
{
    const char* threads = std::getenv("IMAGE_PIPELINE_THREADS");
    return threads != nullptr && std::string(threads) == "1" ? 1 : 2;
}

// Gives each test its own folder and pipeline, so settings and kept results do not carry over from
// one test to the next.
class PipelineRun : public OskanTest::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The node types have to be registered before the pipeline is built, since it gets its
        // nodes from this librarian.
        ImageNodeTypes::registerAll(*Oskan::DataFlow::NodeLibrarian::Instance());
        pipeline_ = std::make_unique<Pipeline>(*Oskan::DataFlow::NodeLibrarian::Instance());
        pipeline_->setParameter("source.width=96");
        pipeline_->setParameter("source.height=64");
        pipeline_->sink().path().set(String(outputPath().c_str()));
    }

    void TearDown() override
    {
        // The pipeline goes first, while the library that its nodes belong to is still set up.
        pipeline_.reset();
        LibraryTest::TearDown();
    }

    std::string outputPath(const char* extension = "png") const { return folder_.file("result." + std::string(extension)); }

    // blend(blur(image), threshold(edges(image))), each the whole-image call.
    cv::Mat expectedResult(const cv::Mat& image)
    {
        // Reads the parameters at the time of the call, so the expected picture follows earlier
        // setParameter calls. Calling it before a change and comparing after the run would use the
        // old values. The blurred image is the first operand of the blend, and swapping the two
        // changes the result unless the weight is one half.
        cv::Mat blurred, edges, thresholded, blended;
        GaussianBlurKernel(pipeline_->blur().sigma().value())(image, blurred);
        EdgeKernel()(image, edges);
        ThresholdKernel(pipeline_->threshold().level().value())(edges, thresholded);
        BlendKernel(pipeline_->blend().weight().value())(blurred, thresholded, blended);
        return blended;
    }

    // The input must be the pixels that the source delivered. The comparison is exact, so the
    // extension has to be that of a lossless format.
    void expectOutputEqualsWholeImageCalls(const cv::Mat& input, const char* extension = "png")
    {
        EXPECT_TRUE(TestImages::identical(ImageFile::read(outputPath(extension)).pixels, expectedResult(input)));
    }

    bool runAsynchronously()
    {
        // The observer's result decides whether to go on: true lets the run finish, false cancels
        // it.
        return pipeline_->runAsynchronously([](double) { return true; }, kPollSeconds);
    }

    TemporaryFolder folder_;
    std::unique_ptr<Pipeline> pipeline_;
};

TEST_F(PipelineRun, SchedulerHasTheRequestedThreadCount)
{
    EXPECT_EQ(Oskan::DataFlow::internal::ControllerImpl::schedulerThreadCount(), requestedThreads());
}

TEST_F(PipelineRun, SynchronousAndAsynchronousRunsEqualTheWholeImageCalls)
{
    const cv::Mat input = DefaultImage::create(96, 64).pixels;
    pipeline_->runSynchronously();
    expectOutputEqualsWholeImageCalls(input);

    pipeline_->setParameter("blur.sigma=3.5");
    // Makes the pipeline ready for a second run with the new sigma; without it there would be
    // results left from the first run.
    pipeline_->flush();
    ASSERT_TRUE(runAsynchronously());
    expectOutputEqualsWholeImageCalls(input);
    // Still 1 after two runs, so the count does not add up over them.
    EXPECT_EQ(pipeline_->completedFrames(), 1u);
    EXPECT_EQ(pipeline_->controller().controllerStatus(), Controller::eStopped);
}

TEST_F(PipelineRun, KeepsTheLayoutOfGreyAndOfAlphaInputs)
{
    // Odd sizes, which do not divide into equal halves, and different from the 96 x 64 set up by
    // the fixture, so a result made from the default image would show.
    const cv::Mat grey = TestImages::picture(95, 63, 1);
    const cv::Mat colour = TestImages::picture(95, 63, 3);
    const cv::Mat alpha = TestImages::noise(95, 63, CV_8UC1);
    const std::pair<const char*, ImageData> inputs[] = {
        {"pgm", {grey, cv::Mat(), ImageFormat::kPgm}},
        {"png", {colour, alpha, ImageFormat::kPng}},
    };
    for (const auto& [extension, image] : inputs)
    {
        SCOPED_TRACE(extension);
        const std::string input = folder_.file("input." + std::string(extension));
        ImageFile::write(input, image);
        // The same pipeline serves both inputs, so the layout of the grey one must not stick when
        // the colour one follows.
        pipeline_->source().path().set(String(input.c_str()));
        pipeline_->sink().path().set(String(outputPath(extension).c_str()));
        pipeline_->flush();
        ASSERT_TRUE(runAsynchronously());
        expectOutputEqualsWholeImageCalls(image.pixels, extension);
        const ImageData output = ImageFile::read(outputPath(extension));
        // The alpha has to come through unfiltered, and an input without one must not gain one.
        EXPECT_TRUE(image.alpha.empty() ? output.alpha.empty() : TestImages::identical(output.alpha, image.alpha));
    }
}

TEST_F(PipelineRun, AfterAFlushOnlyWhatChangedIsRecomputed)
{
    // Fills the nodes with results, so that there is something to keep after the flush.
    pipeline_->runSynchronously();
    pipeline_->setParameter("blur.sigma=3.5");
    pipeline_->setParameter("threshold.level=40");
    pipeline_->flush();
    ASSERT_TRUE(runAsynchronously());
    // Changed settings further down leave the source alone. The width below is its own setting, so
    // then it has to work again, and the nodes after it must not use their old pictures of 96
    // columns.
    EXPECT_FALSE(pipeline_->source().wasProcessed()); // its image was kept
    EXPECT_TRUE(pipeline_->blur().wasProcessed());
    expectOutputEqualsWholeImageCalls(DefaultImage::create(96, 64).pixels);

    pipeline_->setParameter("source.width=80");
    pipeline_->flush();
    pipeline_->runSynchronously();
    EXPECT_TRUE(pipeline_->source().wasProcessed());
    expectOutputEqualsWholeImageCalls(DefaultImage::create(80, 64).pixels);
}

// Atomic because the observer and the callback may run on different threads.
std::atomic<bool> gObserverAsked{false};

// Holds the frame at the blend until the waiting thread has asked the observer, so that the
// cancellation surely comes while the frame runs.
bool holdBlendUntilObserverAsked(Oskan::DataFlow::Node* node)
{
    // Other nodes fail the name check at once and are not delayed. The count limits the wait to
    // 60000 steps of 1 ms, about a minute, so a run that never asks its observer fails the test
    // rather than hanging it.
    for (int i = 0; i < 60000 && node->name() == "blend" && !gObserverAsked.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

TEST_F(PipelineRun, ACancelledRunWritesNothingAndThePipelineRunsAgain)
{
    // A global keeps its value between tests and repeated runs; a leftover true would let the
    // blend go before the observer was asked.
    gObserverAsked = false;
    ASSERT_TRUE(pipeline_->controller().registerProcessingCallback(&holdBlendUntilObserverAsked));
    const bool completed = pipeline_->runAsynchronously(
        [](double) {
            gObserverAsked = true;
            return false;
        },
        kPollSeconds);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(gObserverAsked.load());
    // An empty folder rules out a temporary file as well as a finished output.
    EXPECT_TRUE(folder_.entries().empty());
    EXPECT_EQ(pipeline_->controller().controllerStatus(), Controller::eStopped);

    ASSERT_TRUE(pipeline_->controller().removeProcessingCallback(&holdBlendUntilObserverAsked));
    // Runs without a flush first, so the cancellation itself must leave the pipeline ready to
    // start.
    pipeline_->runSynchronously();
    expectOutputEqualsWholeImageCalls(DefaultImage::create(96, 64).pixels);
}

// A processing callback is a plain function that receives only the node, so it finds the
// controller here. The test sets it before registering the callback.
Controller* gInterruptedController = nullptr;

// Before the blur works: Ctrl-C, as the terminal sends it (to the process), then a wait until
// the watcher's thread has cancelled the run, so that the blur's slices meet the cancellation.
bool interruptBeforeTheBlur(Oskan::DataFlow::Node* node)
{
    // Lets the other nodes through at once, so the signal is raised only at the blur.
    if (node->name() != "blur")
        return true;
    ::kill(::getpid(), SIGINT);
    // Waits for the status to change instead of for a fixed time. After about a minute it gives
    // up, and the checks in the test then report the missing cancellation.
    for (int i = 0; i < 60000 && gInterruptedController->controllerStatus() == Controller::eRunning; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

TEST_F(PipelineRun, CtrlCCancelsASynchronousRunWithinItsNodeAndWritesNothing)
{
    gInterruptedController = &pipeline_->controller();
    ASSERT_TRUE(pipeline_->controller().registerProcessingCallback(&interruptBeforeTheBlur));
    {
        // Must exist before the signal comes, because SIGINT would otherwise end the test process.
        // The block ends its life before the second run, and raised() has to be asked within it.
        const InterruptWatcher watcher(pipeline_->controller());
        // No observer is passed, so the cancellation can come only through the watcher. A
        // cancelled run returns here without an exception.
        pipeline_->runSynchronously();
        EXPECT_TRUE(watcher.raised());
    }
    // The blur did start, so it counts as processed although its output is empty; the blend after
    // it never had its turn.
    EXPECT_TRUE(pipeline_->blur().wasProcessed());
    EXPECT_FALSE(pipeline_->blur().output(0)->hasData()); // no slice ran: nothing published
    EXPECT_FALSE(pipeline_->blend().wasProcessed());
    EXPECT_TRUE(folder_.entries().empty());

    ASSERT_TRUE(pipeline_->controller().removeProcessingCallback(&interruptBeforeTheBlur));
    // Clears what the broken-off run left behind, such as the blur marked as processed without
    // data.
    pipeline_->flush();
    pipeline_->runSynchronously();
    expectOutputEqualsWholeImageCalls(DefaultImage::create(96, 64).pixels);
}

TEST_F(PipelineRun, AnUnreadableInputFailsBothRunsWithItsMessageAndNoOutput)
{
    const std::string missing = folder_.file("missing.png");
    pipeline_->source().path().set(String(missing.c_str()));
    // Both runs use one pipeline with no flush between, so the first failure must not hide or
    // change the second.
    for (bool asynchronous : {false, true})
    {
        SCOPED_TRACE(asynchronous ? "asynchronous" : "synchronous");
        try
        {
            // Both branches of the conditional must be void, hence the cast; the result does not
            // matter, since the run has to throw.
            asynchronous ? (void)runAsynchronously() : pipeline_->runSynchronously();
            ADD_FAILURE() << "the run did not fail";
        }
        catch (const PipelineError& error)
        {
            // Compares the start only, because the system's own reason follows the colon.
            EXPECT_EQ(std::string(error.what()).rfind(missing + ": cannot open:", 0), 0u) << error.what();
        }
        EXPECT_TRUE(folder_.entries().empty());
    }
    // Without a path the source makes its default image again, which shows that the failures have
    // left no lasting mark.
    pipeline_->source().path().set(String());
    pipeline_->runSynchronously();
    expectOutputEqualsWholeImageCalls(DefaultImage::create(96, 64).pixels);
}

// Settings do not depend on the scheduler: a name outside the one-thread filter.
using PipelineSettings = PipelineRun;

TEST_F(PipelineSettings, AreReadThroughTheParametersAndBadOnesNamed)
{
    struct Case
    {
        const char* setting;
        const char* message; // empty: accepted
    };
    // The order matters, because one pipeline takes them all: the accepted settings come first,
    // and the refusals after them quote the values now in force, such as 3.25 and 7.
    const Case cases[] = {
        {"blur.sigma=3.25", ""},
        {"threshold.level= 7 ", ""},
        {"sink.path=other file.png", ""},
        {"source.pixelLimit=1000", ""},
        {"blurr.sigma=1", "unknown node 'blurr' (nodes: source, blur, edges, threshold, blend, sink)"},
        {"blur.radius=1", "node 'blur' has no parameter 'radius' (parameters: sigma)"},
        {"edges.level=1", "node 'edges' has no parameter 'level' (parameters: none)"},
        {"blur.sigma=abc", "bad value for blur.sigma: sigma cannot be read from \"abc\" (now 3.25)"},
        {"blur.sigma=51", "bad value for blur.sigma: sigma must be between 0 and 50 (now 3.25)"},
        {"source.pixelLimit=0", "bad value for source.pixelLimit: pixelLimit must be between 1 and 1073741824 (now 1000)"},
        {"threshold.level=2.5", "bad value for threshold.level: level cannot be read from \"2.5\" (now 7)"},
        {"blur.sigma", "malformed setting 'blur.sigma' (expected node.parameter=value)"},
        {"sigma=2", "malformed setting 'sigma=2' (expected node.parameter=value)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setting);
        // An empty message marks a setting that must be accepted.
        if (*c.message == '\0')
            EXPECT_NO_THROW(pipeline_->setParameter(c.setting));
        else
        {
            try
            {
                pipeline_->setParameter(c.setting);
                ADD_FAILURE() << "accepted";
            }
            catch (const UsageError& error)
            {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
    }
    // The accepted values are still there, so no refused setting has changed anything. The blanks
    // around 7 are gone, while the one inside the file name is kept.
    EXPECT_EQ(pipeline_->blur().sigma().value(), 3.25);
    EXPECT_EQ(pipeline_->threshold().level().value(), 7);
    EXPECT_EQ(pipeline_->sink().path().value(), String("other file.png"));
    EXPECT_EQ(pipeline_->source().pixelLimit().value(), 1000);
}

} // namespace
} // namespace ImagePipelineTest
