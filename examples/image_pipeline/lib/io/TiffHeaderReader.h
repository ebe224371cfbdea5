#pragma once

#include "io/ImageHeader.h"

#include <cstdint>
#include <vector>

namespace ImagePipeline {

// Reads the first image directory (IFD) of a TIFF file: size, bits and kind of its samples,
// and whether it has an alpha channel. Only unsigned integer samples of up to 16 bits are
// accepted, of 1 to 4 samples per pixel. The decoder applies the TIFF orientation tag itself, so
// the header leaves it at 1.
class TiffHeaderReader
{
public:
    static bool matches(const std::vector<std::uint8_t>& bytes);
    // Throws MalformedImage for a truncated or inconsistent file or unsupported samples.
    static ImageHeader read(const std::vector<std::uint8_t>& bytes);
};

} // namespace ImagePipeline
