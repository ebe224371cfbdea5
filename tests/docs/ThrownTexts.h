#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace OskanDocsTest {

// The exception texts that the library's sources below `root` can throw, as far as the source
// says them: the text of every check (OSKAN_CHECK and OSKAN_ENFORCE stringise the condition,
// OSKAN_RANGE_CHECK too, OSKAN_CHECK_TEXT gives a literal), every text that a call gets right
// after the source line (`ParameterException(__FILE__, __LINE__, "!bDuplicate")`, also through a
// constant of the same file that holds the literal), and the condition texts of
// CPURuntimeException. Texts built at run time (a parameter's refusal) are not found; a detail
// given to CPURuntimeException is found on its own, without the condition's text that what()
// puts before it. Comments and preprocessor lines are left out.
std::set<std::string> thrownTexts(const std::filesystem::path& root);

} // namespace OskanDocsTest
