// The pipeline's output against the plain serial reference, for synchronous and asynchronous
// runs; ctest runs these tests with a scheduler of 2 threads and again with 1 thread.
#include "ReferenceFilters.h"
#include "TemporaryFolder.h"
#include "TestImages.h"

#include "image/DefaultImage.h"
#include "io/ImageFile.h"
#include "io/ImageFileError.h"
#include "nodes/BlendNode.h"
#include "nodes/GaussianBlurNode.h"
#include "nodes/ImageNodeTypes.h"
#include "nodes/ImageSourceNode.h"
#include "nodes/PngSinkNode.h"
#include "nodes/ThresholdNode.h"
#include "pipeline/Pipeline.h"
#include "pipeline/PipelineError.h"
#include "pipeline/UsageError.h"

#include "support/LibraryTest.h"

#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace ImagePipelineTest {
namespace {

using namespace ImagePipeline;
using Oskan::DataFlow::String;

constexpr double kPollSeconds = 0.01;

std::size_t requestedThreads()
{
    const char* threads = std::getenv("IMAGE_PIPELINE_THREADS");
    return threads != nullptr && std::string(threads) == "1" ? 1 : 2;
}

class PipelineRun : public OskanTest::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        ImageNodeTypes::registerAll(*Oskan::DataFlow::NodeLibrarian::Instance());
        pipeline_ = std::make_unique<Pipeline>(*Oskan::DataFlow::NodeLibrarian::Instance());
        pipeline_->setParameter("source.width=96");
        pipeline_->setParameter("source.height=64");
        pipeline_->sink().path().set(String(outputPath().c_str()));
    }

    void TearDown() override
    {
        pipeline_.reset();
        LibraryTest::TearDown();
    }

    std::string outputPath() const { return folder_.file("result.png"); }

    ReferenceFilters::Settings settings()
    {
        return {pipeline_->blur().sigma().value(), pipeline_->threshold().level().value(),
                pipeline_->blend().weight().value()};
    }

    // The blur of the reference sums in another order than the example's two passes, so a
    // sample may round the other way: allowed is a difference of 1 at a few positions.
    void expectOutputMatchesReference(const Image& input)
    {
        const Image expected = ReferenceFilters::pipeline(input, settings());
        const Image output = ImageFile::read(outputPath());
        ASSERT_TRUE(output.hasShapeOf(expected));
        EXPECT_LE(TestImages::largestDifference(output, expected), 1);
        EXPECT_GE(TestImages::equalShare(output, expected), 0.999);
    }

    bool runAsynchronously()
    {
        return pipeline_->runAsynchronously([](double) { return true; }, kPollSeconds);
    }

    TemporaryFolder folder_;
    std::unique_ptr<Pipeline> pipeline_;
};

TEST_F(PipelineRun, SchedulerHasTheRequestedThreadCount)
{
    EXPECT_EQ(Oskan::DataFlow::internal::ControllerImpl::schedulerThreadCount(), requestedThreads());
}

TEST_F(PipelineRun, SynchronousAndAsynchronousRunsMatchTheReference)
{
    pipeline_->runSynchronously();
    expectOutputMatchesReference(DefaultImage::create(96, 64));
    const Image synchronous = ImageFile::read(outputPath());

    pipeline_->flush();
    ASSERT_TRUE(runAsynchronously());
    expectOutputMatchesReference(DefaultImage::create(96, 64));
    EXPECT_EQ(ImageFile::read(outputPath()), synchronous);
    EXPECT_EQ(pipeline_->completedFrames(), 1u);
    EXPECT_EQ(pipeline_->controller().controllerStatus(), Oskan::DataFlow::Controller::eStopped);
}

TEST_F(PipelineRun, GreyInputFilesGiveGreyResultsMatchingTheReference)
{
    const Image grey = TestImages::grey(DefaultImage::create(96, 64));
    for (const char* name : {"grey.pgm", "grey.png"})
    {
        SCOPED_TRACE(name);
        ImageFile::write(folder_.file(name), grey);
        pipeline_->source().path().set(String(folder_.file(name).c_str()));
        pipeline_->flush();
        ASSERT_TRUE(runAsynchronously());
        EXPECT_EQ(ImageFile::read(outputPath()).channels(), 1u);
        expectOutputMatchesReference(grey);
    }
}

TEST_F(PipelineRun, AfterAFlushOnlyWhatChangedIsRecomputed)
{
    pipeline_->runSynchronously();
    pipeline_->setParameter("blur.sigma=3.5");
    pipeline_->setParameter("threshold.level=40");
    pipeline_->flush();
    ASSERT_TRUE(runAsynchronously());
    EXPECT_FALSE(pipeline_->source().wasProcessed()); // its image was kept
    EXPECT_TRUE(pipeline_->blur().wasProcessed());
    expectOutputMatchesReference(DefaultImage::create(96, 64));

    pipeline_->setParameter("source.width=80");
    pipeline_->flush();
    pipeline_->runSynchronously();
    EXPECT_TRUE(pipeline_->source().wasProcessed());
    expectOutputMatchesReference(DefaultImage::create(80, 64));
}

std::atomic<bool> gObserverAsked{false};

// Holds the frame at the blend until the waiting thread has asked the observer, so that the
// cancellation surely comes while the frame runs.
bool holdBlendUntilObserverAsked(Oskan::DataFlow::Node* node)
{
    for (int i = 0; i < 60000 && node->name() == "blend" && !gObserverAsked.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

TEST_F(PipelineRun, ACancelledRunWritesNothingAndThePipelineRunsAgain)
{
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
    EXPECT_TRUE(folder_.entries().empty());
    EXPECT_EQ(pipeline_->controller().controllerStatus(), Oskan::DataFlow::Controller::eStopped);

    ASSERT_TRUE(pipeline_->controller().removeProcessingCallback(&holdBlendUntilObserverAsked));
    pipeline_->runSynchronously();
    expectOutputMatchesReference(DefaultImage::create(96, 64));
}

TEST_F(PipelineRun, AnUnreadableInputFailsBothRunsWithItsMessageAndNoOutput)
{
    const std::string missing = folder_.file("missing.png");
    pipeline_->source().path().set(String(missing.c_str()));
    for (bool asynchronous : {false, true})
    {
        SCOPED_TRACE(asynchronous ? "asynchronous" : "synchronous");
        try
        {
            asynchronous ? (void)runAsynchronously() : pipeline_->runSynchronously();
            ADD_FAILURE() << "the run did not fail";
        }
        catch (const PipelineError& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind(missing + ": cannot open:", 0), 0u) << error.what();
        }
        EXPECT_TRUE(folder_.entries().empty());
    }
    pipeline_->source().path().set(String());
    pipeline_->runSynchronously();
    expectOutputMatchesReference(DefaultImage::create(96, 64));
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
    const Case cases[] = {
        {"blur.sigma=3.25", ""},
        {"threshold.level= 7 ", ""},
        {"sink.path=other file.png", ""},
        {"blurr.sigma=1", "unknown node 'blurr' (nodes: source, blur, edges, threshold, blend, sink)"},
        {"blur.radius=1", "node 'blur' has no parameter 'radius' (parameters: sigma)"},
        {"edges.level=1", "node 'edges' has no parameter 'level' (parameters: none)"},
        {"blur.sigma=abc", "malformed value 'abc' for blur.sigma (now 3.25)"},
        {"blur.sigma=51", "malformed value '51' for blur.sigma (now 3.25)"},
        {"threshold.level=2.5", "malformed value '2.5' for threshold.level (now 7)"},
        {"blur.sigma", "malformed setting 'blur.sigma' (expected node.parameter=value)"},
        {"sigma=2", "malformed setting 'sigma=2' (expected node.parameter=value)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setting);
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
    EXPECT_EQ(pipeline_->blur().sigma().value(), 3.25);
    EXPECT_EQ(pipeline_->threshold().level().value(), 7);
    EXPECT_EQ(pipeline_->sink().path().value(), String("other file.png"));
}

} // namespace
} // namespace ImagePipelineTest
