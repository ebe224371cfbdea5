#pragma once

#include <string>
#include <vector>

namespace ImagePipeline {

// Keeps the program's outputs from destroying what it did not make. An output may go where
// nothing is yet or where a regular file is, but never over the input (told by the files'
// identities, not their names: a link to the input is the input) nor over anything that is
// not a regular file (a folder, a named pipe, a device, a socket, a symbolic link). The
// program checks every output it will write before it does any work.
class OutputGuard
{
public:
    // `inputPath` empty: there is no input file to keep.
    explicit OutputGuard(std::string inputPath);

    // Throws ImageFileError naming the first of `outputPaths` that must not be written.
    void check(const std::vector<std::string>& outputPaths) const;

private:
    void checkOne(const std::string& outputPath) const;

    std::string inputPath_;
};

} // namespace ImagePipeline
