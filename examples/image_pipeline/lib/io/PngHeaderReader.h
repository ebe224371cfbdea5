#pragma once

#include "io/ImageHeader.h"

#include <cstdint>
#include <vector>

namespace ImagePipeline {

// Reads a PNG file's header (IHDR) and walks its chunks to the IEND chunk, so that a chunk
// whose length runs past the end of the file, or a file without IEND, is refused before the
// decoder sees it (the decoder would allocate what a damaged length asks for). An eXIf chunk
// gives the orientation.
class PngHeaderReader
{
public:
    static bool matches(const std::vector<std::uint8_t>& bytes);
    // Throws MalformedImage for a truncated or inconsistent file.
    static ImageHeader read(const std::vector<std::uint8_t>& bytes);
};

} // namespace ImagePipeline
