/*
 * Builds flat test pictures of about 2^28 pixels in memory and saves the one asked for. A table
 * maps each kind's name to a function that returns the complete file as bytes; both the list of
 * kinds and the writing go through that table, so they cannot disagree. PNG, JPEG and WebP come
 * from OpenCV's encoder, while the run-length BMP and the tiled TIFF are put together byte by
 * byte, with sizes and offsets worked out before the headers are appended.
 */
#include "LimitImageMaker.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <zlib.h>

#include <fstream>
#include <functional>
#include <map>

namespace ImagePipelineTools {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kSide = 16384;     // 2^28 pixels
constexpr std::uint32_t kWebpSide = 16383; // WebP's largest side
constexpr std::uint32_t kTileSide = 256;

// Keeps only the lowest size bytes of value, so a 2-byte field must stay below 65536;
// append(bytes, 8, 2) adds 08 00.
void append(Bytes& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i))); // little-endian
}

bool save(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

Bytes encoded(const char* extension, const cv::Mat& image, const std::vector<int>& parameters = {})
{
    Bytes bytes;
    cv::imencode(extension, image, bytes, parameters);
    return bytes;
}

// 8-bit palette BMP, RLE8: each row runs of 255 pixels, then an end of line.
Bytes bmpRle()
{
    Bytes pixels;
    for (std::uint32_t row = 0; row < kSide; ++row)
    {
        // Each pair is a run length and a palette index. A row of 16384 takes 64 runs of 255 and a
        // last one of 64, since a run length must fit in one byte.
        for (std::uint32_t done = 0; done < kSide; done += 255)
            pixels.insert(pixels.end(), {std::uint8_t(std::min<std::uint32_t>(255, kSide - done)), 1});
        pixels.insert(pixels.end(), {0, 0});
    }
    pixels.insert(pixels.end(), {0, 1}); // end of bitmap
    // File header, info header and 256 palette entries of 4 bytes: 1078, which is also where the
    // pixel data starts.
    const std::uint32_t headers = 14 + 40 + 256 * 4;
    Bytes bmp = {'B', 'M'};
    append(bmp, headers + std::uint32_t(pixels.size()), 4);
    append(bmp, 0, 4);
    append(bmp, headers, 4);
    for (const std::uint32_t field : {40u, kSide, kSide})
        append(bmp, field, 4);
    append(bmp, 1, 2); // planes
    append(bmp, 8, 2); // bits per pixel
    for (const std::uint32_t field : {1u, std::uint32_t(pixels.size()), 2835u, 2835u, 256u, 0u})
        append(bmp, field, 4); // RLE8, sizes, resolution, colours
    for (std::uint32_t colour = 0; colour < 256; ++colour)
        append(bmp, colour | (255 - colour) << 8 | (colour / 2) << 16, 4); // colours: decoded as BGR
    bmp.insert(bmp.end(), pixels.begin(), pixels.end());
    return bmp;
}

// RGB TIFF of 256 x 256 tiles compressed with Deflate; every tile shares one compressed block.
Bytes tiledTiff()
{
    Bytes tile(kTileSide * kTileSide * 3, 128);
    // Holds the buffer's capacity going into compress and the real compressed length coming out,
    // hence the resize afterwards.
    uLongf packedSize = compressBound(uLong(tile.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, tile.data(), uLong(tile.size()));
    packed.resize(packedSize);
    const std::uint32_t tiles = (kSide / kTileSide) * (kSide / kTileSide);
    const std::uint32_t entries = 11;
    // The offsets follow the order of the appends below: with 11 entries and 4096 tiles, bitsAt is
    // 146, offsetsAt 152, countsAt 16536 and dataAt 32920. Adding an entry or moving a block means
    // changing both places.
    const std::uint32_t bitsAt = 8 + 2 + 12 * entries + 4;
    const std::uint32_t offsetsAt = bitsAt + 6;
    const std::uint32_t countsAt = offsetsAt + 4 * tiles;
    const std::uint32_t dataAt = countsAt + 4 * tiles;
    // Tag, type, count, then value or offset, in ascending tag order as TIFF requires. The three
    // 16-bit sample sizes need 6 bytes, too many for the 4-byte value field, so that entry holds
    // an offset instead.
    const std::uint32_t fields[entries][4] = {
        {256, 4, 1, kSide},
        {257, 4, 1, kSide},
        {258, 3, 3, bitsAt},
        {259, 3, 1, 8},
        {262, 3, 1, 2},
        {277, 3, 1, 3},
        {284, 3, 1, 1},
        {322, 4, 1, kTileSide},
        {323, 4, 1, kTileSide},
        {324, 4, tiles, offsetsAt},
        {325, 4, tiles, countsAt},
    };
    Bytes tiff = {'I', 'I', 42, 0};
    append(tiff, 8, 4);
    append(tiff, entries, 2);
    for (const auto& field : fields)
    {
        append(tiff, field[0], 2);
        append(tiff, field[1], 2);
        append(tiff, field[2], 4);
        append(tiff, field[3], 4);
    }
    append(tiff, 0, 4);
    for (int sample = 0; sample < 3; ++sample)
        append(tiff, 8, 2);
    for (std::uint32_t i = 0; i < tiles; ++i)
        append(tiff, dataAt, 4);
    for (std::uint32_t i = 0; i < tiles; ++i)
        append(tiff, std::uint32_t(packed.size()), 4);
    tiff.insert(tiff.end(), packed.begin(), packed.end());
    return tiff;
}

const std::map<std::string, std::function<Bytes()>>& makers()
{
    // The map's order makes kinds() sorted by name. The functions run only when called, which
    // matters because the 16-bit RGBA picture alone takes 2 GiB before encoding.
    static const std::map<std::string, std::function<Bytes()>> all = {
        {"png16-rgba", [] { return encoded(".png", cv::Mat(kSide, kSide, CV_16UC4, cv::Scalar::all(30000))); }},
        {"bmp-rle", bmpRle},
        {"jpeg", [] { return encoded(".jpg", cv::Mat(kSide, kSide, CV_8UC3, cv::Scalar::all(128))); }},
        {"tiff-tiled", tiledTiff},
        {"webp-rgb",
         [] {
             return encoded(".webp", cv::Mat(kWebpSide, kWebpSide, CV_8UC3, cv::Scalar::all(128)),
                            {cv::IMWRITE_WEBP_QUALITY, 101}); // above 100: lossless
         }},
        {"webp-rgba",
         [] {
             return encoded(".webp", cv::Mat(kWebpSide, kWebpSide, CV_8UC4, cv::Scalar::all(128)),
                            {cv::IMWRITE_WEBP_QUALITY, 101});
         }},
    };
    return all;
}

} // namespace

const std::vector<std::string>& LimitImageMaker::kinds()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (const auto& maker : makers())
            result.push_back(maker.first);
        return result;
    }();
    return names;
}

bool LimitImageMaker::write(const std::string& kind, const std::string& path)
{
    const auto maker = makers().find(kind);
    if (maker == makers().end())
        return false;
    const Bytes bytes = maker->second();
    // An empty result counts as a failure, and then the file at path is not opened or truncated.
    return !bytes.empty() && save(path, bytes);
}

} // namespace ImagePipelineTools
