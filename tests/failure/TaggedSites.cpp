/*
 * Scans a source tree line by line for the places that allocate through the core layer. Each line
 * loses its comment, is skipped if it is a preprocessor line, and is then searched for the two
 * tags. File names go through normalPath, so that they compare equal to the names sourcePath
 * makes.
 */
#include "failure/TaggedSites.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace OskanTest {

namespace {

namespace fs = std::filesystem;

// kMark includes its opening parenthesis, whose position findTaggedSites derives from the length:
// a mark found at 4 is 17 characters long, so it opens at 20.
const char* const kNew = "OSKAN_NEW";
const char* const kMark = "OSKAN_ALLOCATING(";

std::string withoutComment(const std::string& line)
{
    const std::size_t comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

bool isPreprocessorLine(const std::string& code)
{
    const std::size_t first = code.find_first_not_of(" \t");
    return first != std::string::npos && code[first] == '#';
}

// True when the parenthesis opened at `open` closes on the same line.
bool closesOnItsLine(const std::string& code, std::size_t open)
{
    // For "(f(x))" the depth goes 1, 2, 1, 0 and the answer is true; "(f(x)," ends at 1 and gives
    // false.
    int depth = 0;
    for (std::size_t i = open; i < code.size(); ++i)
    {
        depth += code[i] == '(' ? 1 : code[i] == ')' ? -1 : 0;
        if (depth == 0)
            return true;
    }
    return false;
}

bool isSourceFile(const fs::path& path)
{
    return path.extension() == ".h" || path.extension() == ".cpp";
}

} // namespace

std::string normalPath(const std::string& path)
{
    return fs::path(path).lexically_normal().generic_string();
}

std::string sourcePath(const std::string& file, const std::string& projectDir)
{
    const fs::path path(file);
    // An empty name stays empty; joined to the project folder it would name the folder itself.
    return normalPath(path.is_relative() && !file.empty() ? (fs::path(projectDir) / path).string() : file);
}

std::vector<TaggedSite> findTaggedSites(const std::string& folder, std::vector<std::string>& problems)
{
    std::vector<TaggedSite> sites;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        if (!entry.is_regular_file() || !isSourceFile(entry.path()))
            continue;
        const std::string file = normalPath(entry.path().string());
        std::ifstream stream(entry.path());
        std::string line;
        for (int number = 1; std::getline(stream, line); ++number)
        {
            const std::string code = withoutComment(line);
            if (isPreprocessorLine(code))
                continue;
            const std::size_t mark = code.find(kMark);
            if (mark == std::string::npos && code.find(kNew) == std::string::npos)
                continue;
            if (mark != std::string::npos && !closesOnItsLine(code, mark + std::string(kMark).size() - 1))
                problems.push_back(file + ":" + std::to_string(number) + ": OSKAN_ALLOCATING spans several lines");
            // A line gives one site however many tags it holds, and keeps its full text, comment
            // included.
            sites.push_back(TaggedSite{file, number, line});
        }
    }
    // Directory iteration has no specified order, so the sort makes the result repeatable.
    std::sort(sites.begin(), sites.end(), [](const TaggedSite& a, const TaggedSite& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return sites;
}

} // namespace OskanTest
