#pragma once

#include "failure/TaggedSites.h"

#include <string>
#include <vector>

namespace OskanTest {

// The allocation sites in the code of the library's installed headers that grow a container, a
// string or a shared pointer's count record. Those headers carry no marks, so the sites are
// listed here, each by its file and a piece of its code, and the sweep names them from the stack.
// The sites under `folder`, in list order; a piece of code that is not on exactly one line of its
// file is a problem, listed in `problems`.
std::vector<TaggedSite> findHeaderSites(const std::string& folder, std::vector<std::string>& problems);

// The line of `file` whose code `line` belongs to: `line` itself, or, when it holds only braces,
// the nearest line above with code (debug information may put a statement's last instructions
// on the brace that closes its block).
int codeLineOf(const std::string& file, int line);

} // namespace OskanTest
