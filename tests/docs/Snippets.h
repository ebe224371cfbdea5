#pragma once

#include "docs/TextFiles.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace OskanDocsTest {

// A region of a compiled source or CMake file that a document shows: the lines between
// "// [guide:name]" and "// [guide:end]" ("# [guide:...]" in CMake files), without their common
// indentation.
struct Region
{
    std::string text;
    std::filesystem::path file;
};

using Regions = std::map<std::string, Region>;

// The regions of every C++ source and CMake file below each root, leaving out the files of
// folders named "tests" (an example's tests are not the example). A region without an end, an
// end without a start, and a name used twice fail the calling test.
Regions regionsBelow(const std::vector<std::filesystem::path>& roots);

// A block of code that a document shows, marked with the name of the region it must equal.
struct Snippet
{
    std::string name;
    std::string text;
    std::size_t line; // where the block starts, counted from 1
};

// The C++ and CMake blocks of a Markdown document: every "```cpp" or "```cmake" block, which the
// closest non-blank line before it marks with "<!-- snippet: name -->". An unmarked block fails
// the calling test.
std::vector<Snippet> markdownSnippets(const std::filesystem::path& document);

// The code examples of a header's reference comments: every "/// @code" block, which the line
// before it marks with "/// <!-- snippet: name -->" (Doxygen leaves the HTML comment out). An
// unmarked block fails the calling test.
std::vector<Snippet> headerSnippets(const std::filesystem::path& header);

} // namespace OskanDocsTest
