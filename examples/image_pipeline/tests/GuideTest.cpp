// docs/guide.md and README.md show code from compiled sources: every C++ block in them must be
// marked with the name of a region of the sources, "// [guide:name]" up to "// [guide:end]", and
// equal that region's text (without its common indentation). Every region of the example must be
// shown in the guide; the regions named "readme-..." (in the packaging test's host) in the README.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace ImagePipelineTest {
namespace {

using Texts = std::map<std::string, std::string>;

// A file that cannot be opened gives no lines and no error here; for the documents, the tests'
// minimum number of snippets catches that.
std::vector<std::string> linesOf(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// For "  a b\t" the first kept position is 2 and the last 4, so 3 characters remain. A line of
// blanks only has no first position and becomes empty.
std::string trimmed(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// Removes the smallest indentation of the non-blank lines from each: indents of 4 and 8 become 0
// and 4. Only spaces count as indentation. Blank lines do not lower the minimum and come out
// empty, so `substr` is never called with `indent` still at `npos`.
std::string withoutCommonIndent(const std::vector<std::string>& lines)
{
    std::size_t indent = std::string::npos;
    for (const std::string& line : lines)
        if (!trimmed(line).empty())
            indent = std::min(indent, line.find_first_not_of(' '));
    std::string text;
    for (const std::string& line : lines)
        text += (trimmed(line).empty() ? "" : line.substr(indent)) + "\n";
    return text;
}

// Adds the regions of one source file; a failure names the file.
void collectRegions(const std::filesystem::path& file, Texts& regions)
{
    // "end" fits this pattern too, which is why the loop tests for the end marker before it tries
    // the expression.
    static const std::regex start(R"(// \[guide:([a-z0-9-]+)\])");
    std::string name;
    std::vector<std::string> body;
    for (const std::string& line : linesOf(file.string()))
    {
        std::smatch match;
        // Markers are recognised on the trimmed text, but the body collects the untrimmed line,
        // since the common indentation can be found only once the region is complete.
        const std::string text = trimmed(line);
        if (text == "// [guide:end]")
        {
            EXPECT_FALSE(name.empty()) << file << ": an end without a start";
            // `regions` is shared by all files, so a name used twice is reported even when the two
            // regions are in different files; the first text is kept.
            EXPECT_TRUE(regions.emplace(name, withoutCommonIndent(body)).second) << "region " << name << " twice";
            name.clear();
        }
        else if (std::regex_match(text, match, start))
        {
            // The check reports the open region, then the new one takes its place, so the scan
            // goes on and can report more in one run.
            EXPECT_TRUE(name.empty()) << file << ": region " << match[1] << " starts inside " << name;
            name = match[1];
            body.clear();
        }
        else if (!name.empty())
            body.push_back(line);
    }
    EXPECT_TRUE(name.empty()) << file << ": region " << name << " has no end";
}

void collectRegionsBelow(const std::filesystem::path& root, Texts& regions)
{
    // The iterator throws if the root does not exist, which fails the test rather than giving an
    // empty set of regions.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        const std::string extension = entry.path().extension().string();
        // Only the immediate parent folder is looked at; a source in a subfolder of "tests" would
        // still be read.
        const bool isTest = entry.path().parent_path().filename() == "tests";
        if (entry.is_regular_file() && !isTest && (extension == ".h" || extension == ".cpp"))
            collectRegions(entry.path(), regions);
    }
}

// Both source trees fill one map, so region names must be unique across the example and the
// README's host.
Texts sourceRegions()
{
    Texts regions;
    collectRegionsBelow(IMAGE_PIPELINE_SOURCES, regions);
    collectRegionsBelow(README_HOST_SOURCES, regions);
    return regions;
}

bool isReadmeRegion(const std::string& name)
{
    return name.rfind("readme-", 0) == 0;
}

// Maps each C++ block of a document to the name in its marker, which is the last non-blank line
// before the block; blank lines may stand between them.
Texts documentSnippets(const char* document)
{
    static const std::regex marker(R"(<!-- snippet: ([a-z0-9-]+) -->)");
    const std::vector<std::string> lines = linesOf(document);
    Texts snippets;
    std::string previous;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i] != "```cpp")
        {
            if (!trimmed(lines[i]).empty())
                previous = lines[i];
            continue;
        }
        std::smatch match;
        EXPECT_TRUE(std::regex_match(previous, match, marker)) << "guide line " << i + 1 << ": unmarked C++ block";
        std::vector<std::string> body;
        // Stops on the closing fence or at the end of the document; the outer loop's increment
        // then steps over the fence.
        for (++i; i < lines.size() && lines[i] != "```"; ++i)
            body.push_back(lines[i]);
        snippets.emplace(match.size() > 1 ? match[1].str() : "line " + std::to_string(i), withoutCommonIndent(body));
    }
    return snippets;
}

// Checks that every snippet of a document equals its region, and that the document shows every
// region that `belongs` to it.
void expectDocumentShows(const char* document, const Texts& snippets, const Texts& regions,
                         bool (*belongs)(const std::string&))
{
    // This direction finds blocks that are outdated or name no region. It looks among all regions;
    // `belongs` matters only for the second loop.
    for (const auto& [name, text] : snippets)
    {
        const auto region = regions.find(name);
        if (region == regions.end())
            ADD_FAILURE() << document << " shows " << name << ", which no source marks";
        else
            EXPECT_EQ(text, region->second) << document << "'s " << name << " differs from the source";
    }
    // The opposite direction finds regions that were marked in the sources but never shown.
    for (const auto& [name, text] : regions)
    {
        if (!belongs(name))
            continue;
        EXPECT_EQ(snippets.count(name), 1u) << "region " << name << " is not shown in " << document;
    }
}

TEST(Guide, ShowsEveryMarkedRegionOfTheExampleVerbatim)
{
    const Texts snippets = documentSnippets(IMAGE_PIPELINE_GUIDE);
    // Fatal, so that an unreadable guide gives this one message and not a failure for each region.
    ASSERT_GE(snippets.size(), 10u) << "the guide is missing or empty: " << IMAGE_PIPELINE_GUIDE;
    // The lambda captures nothing, so it converts to the plain function pointer that the parameter
    // requires.
    expectDocumentShows(IMAGE_PIPELINE_GUIDE, snippets, sourceRegions(),
                        [](const std::string& name) { return !isReadmeRegion(name); });
}

TEST(Guide, ReadmeShowsTheMinimalHostVerbatim)
{
    const Texts snippets = documentSnippets(README_DOCUMENT);
    ASSERT_GE(snippets.size(), 3u) << "the README shows no marked code: " << README_DOCUMENT;
    // Regions without the "readme-" prefix are not demanded here; the guide's test covers those.
    expectDocumentShows(README_DOCUMENT, snippets, sourceRegions(), isReadmeRegion);
}

} // namespace
} // namespace ImagePipelineTest
