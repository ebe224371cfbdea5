/*
 * Tells an image's kind by its opening bytes and passes the whole data to the header reader for
 * that kind. The lookup asks the matchers in turn and may find nothing; the requiring variant
 * turns that into an exception, and reading builds on it, so no header reader runs on data of an
 * unknown kind.
 */
#include "io/ImageHeaderReader.h"

#include "io/BmpHeaderReader.h"
#include "io/JpegHeaderReader.h"
#include "io/MalformedImage.h"
#include "io/PngHeaderReader.h"
#include "io/PnmHeaderReader.h"
#include "io/TiffHeaderReader.h"
#include "io/WebpHeaderReader.h"

namespace ImagePipeline {

ImageFormat ImageHeaderReader::requireKnownKind(const std::vector<std::uint8_t>& start)
{
    const std::optional<ImageFormat> format = formatOf(start);
    if (!format)
        throw MalformedImage("unsupported kind of file (PNG, JPEG, TIFF, BMP, WebP, PBM, PGM and PPM are read)");
    return *format;
}

ImageHeader ImageHeaderReader::read(const std::vector<std::uint8_t>& bytes)
{
    switch (requireKnownKind(bytes))
    {
    case ImageFormat::kPng:
        return PngHeaderReader::read(bytes);
    case ImageFormat::kJpeg:
        return JpegHeaderReader::read(bytes);
    case ImageFormat::kTiff:
        return TiffHeaderReader::read(bytes);
    case ImageFormat::kBmp:
        return BmpHeaderReader::read(bytes);
    case ImageFormat::kWebp:
        return WebpHeaderReader::read(bytes);
    case ImageFormat::kPbm:
    case ImageFormat::kPgm:
    case ImageFormat::kPpm:
        // The three Netpbm kinds share one reader, called after the switch.
        break;
    }
    return PnmHeaderReader::read(bytes);
}

std::optional<ImageFormat> ImageHeaderReader::formatOf(const std::vector<std::uint8_t>& start)
{
    if (PngHeaderReader::matches(start))
        return ImageFormat::kPng;
    if (JpegHeaderReader::matches(start))
        return ImageFormat::kJpeg;
    if (TiffHeaderReader::matches(start))
        return ImageFormat::kTiff;
    if (BmpHeaderReader::matches(start))
        return ImageFormat::kBmp;
    if (WebpHeaderReader::matches(start))
        return ImageFormat::kWebp;
    // The digit after the "P" decides: "P5" gives PGM. This relies on matches() accepting only
    // starts of at least two bytes with a digit from 1 to 6, as any digit not tested here ends up
    // as PPM.
    if (PnmHeaderReader::matches(start))
        return start[1] == '1' || start[1] == '4'   ? ImageFormat::kPbm
               : start[1] == '2' || start[1] == '5' ? ImageFormat::kPgm
                                                    : ImageFormat::kPpm;
    return std::nullopt;
}

} // namespace ImagePipeline
