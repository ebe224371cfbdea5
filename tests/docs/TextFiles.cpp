/*
 * Reads text files and evens out their white space, so that the same code compares equal at any
 * depth of indentation.
 */
#include "docs/TextFiles.h"

#include <algorithm>
#include <fstream>

namespace OskanDocsTest {

Lines linesOf(const std::filesystem::path& file)
{
    std::ifstream stream(file);
    Lines lines;
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string trimmed(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

std::string withoutCommonIndent(const Lines& lines)
{
    // Lines indented by 8 and 4 spaces give 4 and keep 4 and 0. When all lines are blank it stays
    // npos, and substr is not reached.
    std::size_t indent = std::string::npos;
    for (const std::string& line : lines)
        if (!trimmed(line).empty())
            indent = std::min(indent, line.find_first_not_of(' '));
    std::string text;
    for (const std::string& line : lines)
        text += (trimmed(line).empty() ? "" : line.substr(indent)) + "\n";
    return text;
}

std::filesystem::path projectDir()
{
    return OSKAN_PROJECT_DIR;
}

} // namespace OskanDocsTest
