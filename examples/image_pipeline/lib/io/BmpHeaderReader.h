#pragma once

#include "io/ImageHeader.h"

#include <cstdint>
#include <vector>

namespace ImagePipeline {

// Reads a BMP file's headers: size (a negative height is a top-down image) and bits per pixel.
class BmpHeaderReader
{
public:
    static bool matches(const std::vector<std::uint8_t>& bytes);
    // Throws MalformedImage for a truncated or inconsistent file.
    static ImageHeader read(const std::vector<std::uint8_t>& bytes);
};

} // namespace ImagePipeline
