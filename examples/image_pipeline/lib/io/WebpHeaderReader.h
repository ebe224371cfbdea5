#pragma once

#include "io/ImageHeader.h"

#include <cstdint>
#include <vector>

namespace ImagePipeline {

// Reads a WebP file's RIFF container: the size of its lossy (VP8), lossless (VP8L) or extended
// (VP8X) image, its alpha, and the orientation of an EXIF chunk. A RIFF size beyond the end of
// the file or a chunk that runs past it is refused as truncated; animations are not read.
class WebpHeaderReader
{
public:
    static bool matches(const std::vector<std::uint8_t>& bytes);
    // Throws MalformedImage for a truncated or inconsistent file.
    static ImageHeader read(const std::vector<std::uint8_t>& bytes);
};

} // namespace ImagePipeline
