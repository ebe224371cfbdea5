#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ImagePipeline {

// Whole-file reads and writes. Failures throw ImageFileError naming the file and the cause.
class BinaryFile
{
public:
    using Bytes = std::vector<std::uint8_t>;

    static Bytes read(const std::string& path);
    // Writes the bytes to a temporary file beside `path` and renames it to `path`, so that
    // `path` holds either its old content or the complete new one, never a partial file. The
    // temporary file is removed when anything fails.
    static void replace(const std::string& path, const Bytes& bytes);
    static void replace(const std::string& path, const std::string& text);
};

} // namespace ImagePipeline
