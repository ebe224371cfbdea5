#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace OskanDocsTest {

using Lines = std::vector<std::string>;

// The lines of a text file; empty when it cannot be read.
Lines linesOf(const std::filesystem::path& file);

// `line` without the spaces and tabs at either end.
std::string trimmed(const std::string& line);

// The lines joined with line feeds, each without the indentation that all non-blank lines share;
// blank lines become empty.
std::string withoutCommonIndent(const Lines& lines);

// The project's source tree.
std::filesystem::path projectDir();

} // namespace OskanDocsTest
