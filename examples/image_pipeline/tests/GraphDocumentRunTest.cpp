// image_pipeline --save-graph and --graph: the document of the built-in pipeline runs to the same
// result and saves to the same document; a broken document is one line and writes nothing.
#include "TemporaryFolder.h"

#include "app/DemoApplication.h"
#include "io/BinaryFile.h"

#include <oskan/core/Allocation.h>
#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/internal/ControllerImpl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace ImagePipelineTest {
namespace {

using namespace ImagePipeline;

// What one run leaves behind: the exit status and the whole text of both streams, copied into
// strings so that a test can compare them exactly once the run is over.
struct ProgramRun
{
    int status;
    std::string out;
    std::string err;
};

// Runs the application inside the test process, with string streams in place of the console. Every
// call makes its own DemoApplication, so a second run in a test takes nothing from the object of
// the first. The arguments hold no program name.
ProgramRun runProgram(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = DemoApplication(out, err).run(arguments);
    return {status, out.str(), err.str()};
}

// Reads with the largest limit there is, so that size is no reason to fail. Building the string
// from a range keeps zero bytes, which a PNG holds.
std::string contentOf(const std::string& path)
{
    const BinaryFile::Bytes bytes = BinaryFile::read(path, std::numeric_limits<std::uint64_t>::max());
    return std::string(bytes.begin(), bytes.end());
}

TEST(GraphDocumentRun, RunsTheSavedPipelineToTheSameResultAndSavesTheSameDocument)
{
    // The scheduler starts before the count below is taken. Blocks it keeps would otherwise appear
    // during the first run and look like a leak at the end.
    Oskan::DataFlow::internal::ControllerImpl::initializeScheduler(Oskan::DataFlow::Controller::getNumberOfThreads());
    const std::size_t liveBlocks = Oskan::Core::liveAllocations();
    TemporaryFolder folder;
    const std::string out = folder.file("out");
    // The settings are given to this run only, so the second run can get the size and the sigma
    // from nowhere but the document.
    const ProgramRun saving = runProgram({"--output-dir", out, "--set", "source.width=64", "--set", "source.height=48",
                                          "--set", "blur.sigma=3.5", "--save-graph", folder.file("pipeline.json")});
    ASSERT_EQ(saving.status, DemoApplication::kSuccess) << saving.err;
    const std::string savedResult = contentOf(out + "/result.png");
    // With the first output gone, the result.png found after the second run must be that run's
    // own.
    std::filesystem::remove_all(out);

    const ProgramRun loading = runProgram(
        {"--output-dir", out, "--graph", folder.file("pipeline.json"), "--save-graph", folder.file("again.json")});
    ASSERT_EQ(loading.status, DemoApplication::kSuccess) << loading.err;
    EXPECT_EQ(loading.err, "");
    EXPECT_EQ(TemporaryFolder::entriesOf(out), std::vector<std::string>{"result.png"});
    EXPECT_EQ(contentOf(out + "/result.png"), savedResult);
    EXPECT_EQ(contentOf(folder.file("again.json")), contentOf(folder.file("pipeline.json")));
    // Two documents that had both lost the setting would still be equal, so the value itself is
    // looked up as well. It is saved as quoted text, not as a number.
    EXPECT_NE(contentOf(folder.file("pipeline.json")).find("\"sigma\": \"3.5\""), std::string::npos);
    EXPECT_EQ(Oskan::Core::liveAllocations(), liveBlocks);
}

TEST(GraphDocumentRun, NamesABrokenDocumentInOneLineWithStatusOneAndWritesNothing)
{
    TemporaryFolder folder;
    const std::string document = folder.file("broken.json");
    // The format name is the accepted one and only the version is too high, so the message has to
    // name that field.
    BinaryFile::replace(document, std::string("{\"format\": \"oskan-data-flow-graph\", \"version\": 9}"));
    const ProgramRun run = runProgram({"--output-dir", folder.file("out"), "--graph", document});
    EXPECT_EQ(run.status, DemoApplication::kFailure);
    // The whole error text is compared, final newline included, so a second line would fail the
    // test.
    EXPECT_EQ(run.err,
              "image_pipeline: " + document +
                  ": field \"version\": the document has format version 9, newer than this library reads (1)\n");
    // The document is the only entry left, so not even the output folder was made.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"broken.json"});

    // The path appears twice in this message: first as the prefix naming the document, then inside
    // the text of the read error.
    const ProgramRun missing = runProgram({"--output-dir", folder.file("out"), "--graph", folder.file("missing.json")});
    EXPECT_EQ(missing.status, DemoApplication::kFailure);
    EXPECT_EQ(missing.err, "image_pipeline: " + folder.file("missing.json") + ": cannot read the file \"" +
                               folder.file("missing.json") + "\"\n");
}

// The document a run saves is an output like the others: it never replaces the input, with or
// without --graph, and the refusal comes before any work.
TEST(GraphDocumentRun, NeverSavesTheDocumentOverTheInput)
{
    TemporaryFolder folder;
    const std::string out = folder.file("out");
    // This run supplies both things the cases need: a saved document, and a picture that then
    // serves as the input.
    ASSERT_EQ(runProgram({"--output-dir", out, "--set", "source.width=64", "--set", "source.height=48", "--save-graph",
                          folder.file("pipeline.json")})
                  .status,
              DemoApplication::kSuccess);
    const std::string input = out + "/result.png";
    const std::string image = contentOf(input);
    const std::string document = contentOf(folder.file("pipeline.json"));
    // In both cases the last argument, which follows no option, is the input, and --save-graph
    // names the same path.
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"built-in pipeline", {"--output-dir", folder.file("other"), "--save-graph", input, input}},
        {"document",
         {"--output-dir", folder.file("other"), "--graph", folder.file("pipeline.json"), "--save-graph", input, input}},
    };
    for (const auto& refused : cases)
    {
        SCOPED_TRACE(refused.name);
        const ProgramRun run = runProgram(refused.arguments);
        EXPECT_EQ(run.status, DemoApplication::kFailure);
        EXPECT_NE(run.err.find(input + ": not replaced: it is the input file"), std::string::npos) << run.err;
        EXPECT_EQ(contentOf(input), image);
        EXPECT_FALSE(std::filesystem::exists(folder.file("other"))) << "nothing written";
    }
    EXPECT_EQ(contentOf(folder.file("pipeline.json")), document);
}

TEST(GraphDocumentRun, RefusesSettingsBesideADocument)
{
    // The clash of options has a status of its own: kUsageError, where a document that cannot be
    // read gives kFailure.
    const ProgramRun run = runProgram({"--graph", "pipeline.json", "--set", "blur.sigma=2"});
    EXPECT_EQ(run.status, DemoApplication::kUsageError);
    EXPECT_NE(run.err.find("--set does not go with --graph"), std::string::npos) << run.err;
}

} // namespace
} // namespace ImagePipelineTest
