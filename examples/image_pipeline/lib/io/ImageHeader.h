#pragma once

#include "io/ImageFormat.h"

#include <cstdint>

namespace ImagePipeline {

// What a file's header says about its image, read before anything is decoded.
struct ImageHeader
{
    ImageFormat format = ImageFormat::kPng;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Bits of one sample as stored: 1 to 16 (a palette index counts as its colour's 8).
    int bitsPerSample = 8;
    // True for grey images, with or without alpha.
    bool grey = false;
    bool alpha = false;
    // The EXIF orientation (1 to 8) that the pipeline applies after decoding; 1 when there is
    // none or when the decoder applies it itself (TIFF).
    int orientation = 1;

    std::uint64_t pixelCount() const { return std::uint64_t(width) * height; }
};

} // namespace ImagePipeline
