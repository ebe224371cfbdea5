#pragma once

#include "io/ImageHeader.h"

#include <cstdint>
#include <vector>

namespace ImagePipeline {

// Reads a JPEG file's frame header (SOFn: size, precision, components) and its EXIF
// orientation (APP1), and walks its segments and entropy-coded scans to the end-of-image
// marker. The decoder pads a file that was cut short and only warns, so a file without that
// marker is refused here as truncated. The decoder decodes the first frame, so the first frame
// header is the one judged; a file with another frame header that disagrees with it is refused.
class JpegHeaderReader
{
public:
    static bool matches(const std::vector<std::uint8_t>& bytes);
    // Throws MalformedImage for a truncated or inconsistent file.
    static ImageHeader read(const std::vector<std::uint8_t>& bytes);
};

} // namespace ImagePipeline
