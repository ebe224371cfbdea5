#pragma once

#include <string>
#include <vector>

namespace ImagePipelineTest {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // The names of the entries directly inside, sorted.
    std::vector<std::string> entries() const { return entriesOf(path_); }
    // The same for any folder; none when it does not exist.
    static std::vector<std::string> entriesOf(const std::string& folder);

private:
    std::string path_;
};

} // namespace ImagePipelineTest
