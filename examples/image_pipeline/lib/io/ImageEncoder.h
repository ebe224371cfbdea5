#pragma once

#include "io/ImageData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ImagePipeline {

// Encodes an image with OpenCV in a given format, in the layout closest to the image's that
// the format and OpenCV's encoder can hold:
//   PNG, TIFF   grey, colour, colour with alpha; grey with alpha is written as colour with alpha
//               (OpenCV writes no two-channel image)
//   WebP        colour, colour with alpha (WebP has no grey: grey is written as colour); lossy,
//               quality 95
//   JPEG        grey or colour, quality 95; the alpha is dropped
//   BMP         grey (8-bit palette) or colour; the alpha is dropped (OpenCV's reader ignores
//               the alpha of a 32-bit BMP)
//   PGM, PPM    binary (P5, P6); PGM turns colour into grey, PPM grey into colour; the alpha is
//               dropped
//   PBM         not written: it holds black and white only
// Every sample is written with 8 bits. No metadata is written (no EXIF, no colour profile).
// JPEG goes through libjpeg (JpegEncoder), the others through OpenCV; nothing is written to
// standard error and no lock is shared: encodes of different images run at the same time.
class ImageEncoder
{
public:
    // Throws ImageFileError naming `path` when the format cannot be written or encoding fails,
    // std::bad_alloc when memory runs out (OpenCV's WebP encoder's "size > 0" included).
    static std::vector<std::uint8_t> encode(const std::string& path, ImageFormat format, const ImageData& image);
};

} // namespace ImagePipeline
