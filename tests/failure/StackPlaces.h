#pragma once

#include <string>
#include <vector>

namespace OskanTest {

// A line of source code, named as the debug information names it.
struct SourcePlace
{
    std::string file;
    int line = 0;
};

// The return addresses of one calling stack, innermost first (FailureInjection::failedStack).
using Stack = std::vector<void*>;

// For each stack, the innermost place on it, inlined calls included, that lies in a file under
// `folder` but not under `skipped`; an empty place when there is none. The addresses are named
// by addr2line from the loaded objects' debug information, one run per object for all stacks.
std::vector<SourcePlace> innermostPlaces(const std::vector<Stack>& stacks, const std::string& folder,
                                         const std::string& skipped);

} // namespace OskanTest
