/*
 * Creates a uniquely named directory, deletes its whole tree on destruction and lists folders by
 * entry name.
 */
#include "TemporaryFolder.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <stdlib.h>

namespace ImagePipelineTest {

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "image_pipeline_test.XXXXXX").string();
    // mkdtemp replaces the X characters in place, so path_ is copied from pattern only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // Passing an error code keeps remove_all from throwing file system errors out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryFolder::entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder))
        return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace ImagePipelineTest
