/*
 * Checks the paths in the order given and stops at the first refusal, reading metadata only and
 * changing no file.
 */
#include "app/OutputGuard.h"

#include "io/BinaryFile.h"
#include "io/ImageFileError.h"

#include <utility>

namespace ImagePipeline {

OutputGuard::OutputGuard(std::string inputPath) : inputPath_(std::move(inputPath)) {}

void OutputGuard::check(const std::vector<std::string>& outputPaths) const
{
    for (const std::string& path : outputPaths)
        checkOne(path);
}

void OutputGuard::checkOne(const std::string& outputPath) const
{
    BinaryFile::requireReplaceable(outputPath);
    // A path where nothing exists yet passes, since sameFile needs both files to exist.
    if (!inputPath_.empty() && BinaryFile::sameFile(outputPath, inputPath_))
        throw ImageFileError(outputPath, "not replaced: it is the input file");
}

} // namespace ImagePipeline
