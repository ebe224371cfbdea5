/*
 * Collects the marked regions of source files and the code blocks of Markdown documents and header
 * comments, both as plain text that can be compared. The two sides go through withoutCommonIndent,
 * so lines nested in a function equal the same lines at a document's margin. A wrong marker is a
 * gtest expectation and reading goes on, so one run can report several.
 */
#include "docs/Snippets.h"

#include <gtest/gtest.h>

#include <regex>

namespace OskanDocsTest {
namespace {

bool isRegionFile(const std::filesystem::path& file)
{
    const std::string extension = file.extension().string();
    return extension == ".h" || extension == ".cpp" || file.filename() == "CMakeLists.txt";
}

// Adds the regions of one file; a failure names the file.
void collectRegions(const std::filesystem::path& file, Regions& regions)
{
    static const std::regex start(R"((?://|#) \[guide:([a-z0-9-]+)\])");
    static const std::regex end(R"((?://|#) \[guide:end\])");
    std::string name;
    Lines body;
    for (const std::string& line : linesOf(file))
    {
        std::smatch match;
        // Needs a name of its own: `match` holds iterators into it.
        const std::string text = trimmed(line);
        // Tested before `start`, whose name pattern also matches "end"; the other way round an end
        // marker would open a region called end.
        if (std::regex_match(text, end))
        {
            EXPECT_FALSE(name.empty()) << file << ": an end without a start";
            // The map is shared by the files, so names must differ across them; emplace keeps the
            // first region.
            const bool added = regions.emplace(name, Region{withoutCommonIndent(body), file}).second;
            EXPECT_TRUE(added) << file << ": region " << name << " is marked twice";
            name.clear();
        }
        else if (std::regex_match(text, match, start))
        {
            EXPECT_TRUE(name.empty()) << file << ": region " << match[1] << " starts inside " << name;
            name = match[1];
            body.clear();
        }
        else if (!name.empty())
            body.push_back(line);
    }
    EXPECT_TRUE(name.empty()) << file << ": region " << name << " has no end";
}

// The name that `marker` gives, or the empty string.
std::string snippetName(const std::string& marker)
{
    // The optional prefix serves header comments. The whole line must match, and Markdown lines
    // come untrimmed, so an indented marker there gives no name.
    static const std::regex pattern(R"((?:/// )?<!-- snippet: ([a-z0-9-]+) -->)");
    std::smatch match;
    return std::regex_match(marker, match, pattern) ? match[1].str() : std::string();
}

} // namespace

Regions regionsBelow(const std::vector<std::filesystem::path>& roots)
{
    Regions regions;
    for (const std::filesystem::path& root : roots)
    {
        EXPECT_TRUE(std::filesystem::is_directory(root)) << root << " is missing";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        {
            // Only the folder directly holding the file counts: a/tests/x.cpp is left out,
            // a/tests/docs/x.cpp is read.
            const bool ofTests = entry.path().parent_path().filename() == "tests";
            if (entry.is_regular_file() && !ofTests && isRegionFile(entry.path()))
                collectRegions(entry.path(), regions);
        }
    }
    return regions;
}

std::vector<Snippet> markdownSnippets(const std::filesystem::path& document)
{
    const Lines lines = linesOf(document);
    std::vector<Snippet> snippets;
    std::string previous;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i] != "```cpp" && lines[i] != "```cmake")
        {
            // The loops below consume the closing fences, so a bare fence met here opens a block.
            const bool fence = lines[i].rfind("```", 0) == 0;
            EXPECT_FALSE(fence && lines[i].size() == 3) << document << " line " << i + 1 << ": a code block without a language";
            if (fence)
                for (++i; i < lines.size() && lines[i] != "```"; ++i) // not compiled code: skipped whole
                {
                }
            else if (!trimmed(lines[i]).empty())
                previous = lines[i];
            continue;
        }
        const std::size_t first = i + 1;
        const std::string name = snippetName(previous);
        EXPECT_FALSE(name.empty()) << document << " line " << first << ": a code block without a snippet marker";
        Lines body;
        for (++i; i < lines.size() && lines[i] != "```"; ++i)
            body.push_back(lines[i]);
        snippets.push_back(Snippet{name, withoutCommonIndent(body), first});
        // One marker must not serve two blocks.
        previous.clear();
    }
    return snippets;
}

std::vector<Snippet> headerSnippets(const std::filesystem::path& header)
{
    const Lines lines = linesOf(header);
    std::vector<Snippet> snippets;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (trimmed(lines[i]) != "/// @code")
            continue;
        const std::size_t first = i + 1;
        // Only the line directly above counts here; a blank line between marks nothing.
        const std::string name = i > 0 ? snippetName(trimmed(lines[i - 1])) : std::string();
        EXPECT_FALSE(name.empty()) << header << " line " << first << ": a code example without a snippet marker";
        Lines body;
        for (++i; i < lines.size() && trimmed(lines[i]) != "/// @endcode"; ++i)
        {
            const std::string line = trimmed(lines[i]);
            // "///     x;" keeps its four inner spaces, while a blank comment line is trimmed to
            // "///", too short for substr(4).
            body.push_back(line.size() > 4 ? line.substr(4) : std::string()); // after "/// "
        }
        snippets.push_back(Snippet{name, withoutCommonIndent(body), first});
    }
    return snippets;
}

} // namespace OskanDocsTest
