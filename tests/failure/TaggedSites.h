#pragma once

#include <string>
#include <vector>

namespace OskanTest {

// A place in the library's source that allocates through the core layer: an OSKAN_NEW, or library
// code marked with OSKAN_ALLOCATING.
struct TaggedSite
{
    std::string file;
    int line;
    std::string code;
};

// Every tagged site in the .h and .cpp files under `folder`, in path and line order; comments and
// preprocessor lines do not count. A mark that does not close on its own line is a problem (its
// line would depend on the compiler) and is listed in `problems`.
std::vector<TaggedSite> findTaggedSites(const std::string& folder, std::vector<std::string>& problems);

// A path in the form the sites are compared in.
std::string normalPath(const std::string& path);
// The normal absolute path of a site's `file`: the library names its own files relative to the
// project folder `projectDir`, the tests' are absolute already.
std::string sourcePath(const std::string& file, const std::string& projectDir);

} // namespace OskanTest
