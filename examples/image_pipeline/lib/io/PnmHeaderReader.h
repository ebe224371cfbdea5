#pragma once

#include "io/ImageHeader.h"

#include <cstdint>
#include <vector>

namespace ImagePipeline {

// Reads a Netpbm header: P1/P4 (PBM), P2/P5 (PGM) or P3/P6 (PPM), with white space and
// comments between the width, the height and the largest sample (absent for PBM). Binary files
// whose pixel data is shorter than the header announces are refused as truncated.
class PnmHeaderReader
{
public:
    static bool matches(const std::vector<std::uint8_t>& bytes);
    // Throws MalformedImage for a truncated or inconsistent file.
    static ImageHeader read(const std::vector<std::uint8_t>& bytes);
};

} // namespace ImagePipeline
