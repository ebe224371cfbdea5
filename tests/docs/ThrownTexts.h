#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace OskanDocsTest {

// The exception texts that the library's sources below `root` can throw, as far as the source
// says them: the text of every check (OSKAN_CHECK and OSKAN_ENFORCE stringise the condition,
// OSKAN_RANGE_CHECK too, OSKAN_CHECK_TEXT gives a literal), every string literal that an
// exception's constructor gets after the source line (`Exception(__FILE__, __LINE__, "...")`, also
// in a declaration such as `CPURuntimeException failure(condition, __FILE__, __LINE__, "...")`),
// and the condition texts of CPURuntimeException. Texts built at run time (a parameter's
// refusal) are not found; a detail given to CPURuntimeException is found on its own, without the
// condition's text that what() puts before it. Comments and preprocessor lines are left out.
std::set<std::string> thrownTexts(const std::filesystem::path& root);

} // namespace OskanDocsTest
