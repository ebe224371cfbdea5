// Every piece of code that the README, the documents under docs/ and the headers' reference
// comments show is a region of a source that the project compiles (and a CMake file that the
// packaging test configures), copied word for word; every region is shown exactly once, and the
// README's regions ("readme-...") in the README.
#include "docs/Snippets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace OskanDocsTest;
namespace fs = std::filesystem;

// Keeps the document beside its snippet, because the checks need it to count snippets per
// document, to tell whether a region is in the README and to name the place in a failure message.
struct ShownSnippet
{
    Snippet snippet;
    fs::path document;
};

// The extension includes its dot, as in ".md". A folder that does not exist makes the directory
// iterators throw, which fails the test instead of giving an empty list. The order of the result
// is unspecified.
std::vector<fs::path> files(const fs::path& folder, const std::string& extension, bool recursive)
{
    std::vector<fs::path> found;
    const auto add = [&](const fs::directory_entry& entry) {
        if (entry.is_regular_file() && entry.path().extension() == extension)
            found.push_back(entry.path());
    };
    if (recursive)
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            add(entry);
    else
        for (const auto& entry : fs::directory_iterator(folder))
            add(entry);
    return found;
}

std::vector<ShownSnippet> everySnippet()
{
    std::vector<ShownSnippet> shown;
    const auto add = [&](const fs::path& document, const std::vector<Snippet>& snippets) {
        for (const Snippet& snippet : snippets)
            shown.push_back(ShownSnippet{snippet, document});
    };
    // Paths are compared as written, without asking the file system, so the README must be spelled
    // here just as in the checks below.
    add(projectDir() / "README.md", markdownSnippets(projectDir() / "README.md"));
    for (const fs::path& document : files(projectDir() / "docs", ".md", false))
        add(document, markdownSnippets(document));
    for (const fs::path& header : files(projectDir() / "source", ".h", true))
        add(header, headerSnippets(header));
    return shown;
}

Regions everyRegion()
{
    const fs::path root = projectDir();
    return regionsBelow({root / "examples", root / "tests" / "packaging" / "host", root / "tests" / "docs"});
}

std::size_t countFrom(const std::vector<ShownSnippet>& shown, const fs::path& document)
{
    std::size_t count = 0;
    for (const ShownSnippet& entry : shown)
        count += entry.document == document ? 1 : 0;
    return count;
}

TEST(DocumentSnippets, AreTheCompiledRegionsWordForWord)
{
    const std::vector<ShownSnippet> shown = everySnippet();
    // The loop below would pass on an empty list, so these minimum counts stop the test when the
    // extraction finds too little.
    ASSERT_GE(countFrom(shown, projectDir() / "README.md"), 3u) << "the README shows no marked code";
    ASSERT_GE(countFrom(shown, projectDir() / "docs" / "guide.md"), 10u) << "the guide is missing or empty";
    const Regions regions = everyRegion();
    for (const ShownSnippet& entry : shown)
    {
        const auto region = regions.find(entry.snippet.name);
        // Neither branch ends the test, so one run reports every snippet that differs or has no
        // region.
        if (region == regions.end())
            ADD_FAILURE() << entry.document << " line " << entry.snippet.line << " shows " << entry.snippet.name
                          << ", which no source marks";
        else
            EXPECT_EQ(entry.snippet.text, region->second.text)
                << entry.document << " line " << entry.snippet.line << ": " << entry.snippet.name << " differs from "
                << region->second.file;
    }
}

TEST(DocumentSnippets, EveryRegionIsShownOnceAndTheReadmesInTheReadme)
{
    std::map<std::string, std::vector<fs::path>> shownBy;
    // A document is added once per showing, so a region shown twice in the same document counts as
    // two.
    for (const ShownSnippet& entry : everySnippet())
        shownBy[entry.snippet.name].push_back(entry.document);
    for (const auto& [name, region] : everyRegion())
    {
        // For a region that is shown nowhere, operator[] adds an empty list, and the size check
        // then reports it as shown 0 times.
        const std::vector<fs::path>& documents = shownBy[name];
        EXPECT_EQ(documents.size(), 1u) << "region " << name << " of " << region.file << " is shown "
                                        << documents.size() << " times";
        // rfind with position 0 tests for a prefix. The size condition keeps front() off an empty
        // list and avoids a second failure for a region already reported above.
        if (name.rfind("readme-", 0) == 0 && documents.size() == 1)
        {
            EXPECT_EQ(documents.front(), projectDir() / "README.md") << "region " << name << " belongs in the README";
        }
    }
}

} // namespace
