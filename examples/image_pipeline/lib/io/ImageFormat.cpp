/*
 * Maps formats to message names and result extensions, and file names to formats. The functions
 * share no state and look at names only, never at a file's content. A new format needs an entry in
 * each of the three.
 */
#include "io/ImageFormat.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace ImagePipeline {

const char* formatName(ImageFormat format)
{
    switch (format)
    {
    case ImageFormat::kPng: return "PNG";
    case ImageFormat::kJpeg: return "JPEG";
    case ImageFormat::kTiff: return "TIFF";
    case ImageFormat::kBmp: return "BMP";
    case ImageFormat::kWebp: return "WebP";
    case ImageFormat::kPbm: return "PBM";
    case ImageFormat::kPgm: return "PGM";
    case ImageFormat::kPpm: return "PPM";
    }
    // Reached only by a value outside the enumerators, so that a message still gets a printable
    // string.
    return "?";
}

std::optional<ImageFormat> formatOfName(const std::string& path, bool grey)
{
    // Only the last suffix counts, with its dot: "scan.old.PNG" gives ".PNG", then ".png". A file
    // called just ".png" has no extension and yields nothing.
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png")
        return ImageFormat::kPng;
    if (extension == ".jpg" || extension == ".jpeg")
        return ImageFormat::kJpeg;
    if (extension == ".tif" || extension == ".tiff")
        return ImageFormat::kTiff;
    if (extension == ".bmp")
        return ImageFormat::kBmp;
    if (extension == ".webp")
        return ImageFormat::kWebp;
    if (extension == ".pbm")
        return ImageFormat::kPbm;
    if (extension == ".pgm")
        return ImageFormat::kPgm;
    if (extension == ".ppm")
        return ImageFormat::kPpm;
    if (extension == ".pnm")
        return grey ? ImageFormat::kPgm : ImageFormat::kPpm;
    return std::nullopt;
}

const char* resultExtension(ImageFormat format)
{
    switch (format)
    {
    case ImageFormat::kPng: return "png";
    case ImageFormat::kJpeg: return "jpg";
    case ImageFormat::kTiff: return "tif";
    case ImageFormat::kBmp: return "bmp";
    case ImageFormat::kWebp: return "webp";
    // Shares the next case's result, since a black and white input can produce grey levels.
    case ImageFormat::kPbm:
    case ImageFormat::kPgm: return "pgm";
    case ImageFormat::kPpm: return "ppm";
    }
    return "png";
}

} // namespace ImagePipeline
