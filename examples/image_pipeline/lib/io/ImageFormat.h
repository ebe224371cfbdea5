#pragma once

#include <optional>
#include <string>

namespace ImagePipeline {

// The kinds of image file the pipeline reads and writes.
enum class ImageFormat
{
    kPng,
    kJpeg,
    kTiff,
    kBmp,
    kWebp,
    kPbm, // Netpbm black and white (P1, P4): read only
    kPgm, // Netpbm grey (P2, P5)
    kPpm, // Netpbm colour (P3, P6)
};

// The format's name as messages give it: "PNG", "JPEG", "TIFF", "BMP", "WebP", "PBM", "PGM", "PPM".
const char* formatName(ImageFormat format);

// The format named by the extension of `path` (case ignored): .png, .jpg/.jpeg, .tif/.tiff, .bmp,
// .webp, .pbm, .pgm, .ppm, and .pnm, which gives PGM for a grey image and PPM for a colour one
// (`grey`). Nothing for any other name.
std::optional<ImageFormat> formatOfName(const std::string& path, bool grey);

// The extension, without the dot, under which the demo writes its results for an input of
// `format`: the format's own, but "pgm" for PBM, which cannot hold the grey levels of a result.
const char* resultExtension(ImageFormat format);

} // namespace ImagePipeline
