#pragma once

#include "io/ImageData.h"
#include "io/ImageHeader.h"

#include <cstdint>
#include <vector>

namespace ImagePipeline {

// Decodes an image file's bytes with OpenCV, every layout as stored (cv::IMREAD_UNCHANGED), and
// brings the result into the pipeline's form (ImageData): 16-bit samples scaled to 8 bits,
// alpha split off, the grey of a grey-with-alpha PNG (which OpenCV expands to colour) kept
// grey, and the EXIF orientation applied (OpenCV applies it only when it drops the alpha).
// What the decoders write to standard error is kept from the terminal (DecoderMessages).

class ImageDecoder
{
public:
    // Throws MalformedImage for data that does not decode: truncated or corrupt data, or a
    // JPEG whose decoder warned about corrupt data (it decodes such data to a damaged
    // picture). Throws std::bad_alloc when memory runs out.
    static ImageData decode(const std::vector<std::uint8_t>& bytes, const ImageHeader& header);
};

} // namespace ImagePipeline
