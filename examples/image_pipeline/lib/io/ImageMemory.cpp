#include "io/ImageMemory.h"

#include <cmath>

namespace ImagePipeline {

std::uint64_t ImageMemory::decodedBytes(const ImageHeader& header)
{
    const std::uint64_t channels = (header.grey ? 1 : 3) + (header.alpha ? 1 : 0);
    return header.pixelCount() * channels;
}

double ImageMemory::peakFactor(const ImageHeader& header)
{
    switch (header.format)
    {
    case ImageFormat::kBmp:
        return 6.2; // the uncompressed result is held whole before it is written
    case ImageFormat::kWebp:
        return header.alpha ? 7.7 : 5.9; // libwebp's lossless coding of the alpha channel
    case ImageFormat::kPng:
    case ImageFormat::kJpeg:
    case ImageFormat::kTiff:
    case ImageFormat::kPbm:
    case ImageFormat::kPgm:
    case ImageFormat::kPpm:
        break;
    }
    return 5.3;
}

std::uint64_t ImageMemory::peakBytes(const ImageHeader& header)
{
    return std::uint64_t(std::ceil(double(decodedBytes(header)) * peakFactor(header)));
}

} // namespace ImagePipeline
