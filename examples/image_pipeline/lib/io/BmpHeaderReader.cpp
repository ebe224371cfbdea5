/*
 * Recognises a BMP by its first two bytes and takes the size from the information header that
 * follows the 14-byte file header, without touching the pixels. That header's own length selects
 * the layout: 12 bytes means 16-bit sizes, 40 or more signed 32-bit ones, and anything else is
 * refused. Reads past the end throw from the ByteReader.
 */
#include "io/BmpHeaderReader.h"

#include "io/ByteReader.h"

#include <cstdlib>
#include <string>

namespace ImagePipeline {

namespace {

constexpr std::size_t kInfoHeader = 14;
constexpr std::uint32_t kCoreHeaderSize = 12; // OS/2 1.x: 16-bit width and height

} // namespace

bool BmpHeaderReader::matches(const std::vector<std::uint8_t>& bytes)
{
    return ByteReader(bytes, ByteReader::Order::kLittleEndian, "BMP").matchesAt(0, "BM");
}

ImageHeader BmpHeaderReader::read(const std::vector<std::uint8_t>& bytes)
{
    ImageHeader header;
    header.format = ImageFormat::kBmp;
    const ByteReader reader(bytes, ByteReader::Order::kLittleEndian, "BMP");
    const std::uint32_t infoSize = reader.u32At(kInfoHeader);
    int bitsPerPixel = 0;
    if (infoSize == kCoreHeaderSize)
    {
        header.width = reader.u16At(kInfoHeader + 4);
        header.height = reader.u16At(kInfoHeader + 6);
        bitsPerPixel = reader.u16At(kInfoHeader + 10);
    }
    else if (infoSize >= 40)
    {
        const auto width = std::int32_t(reader.u32At(kInfoHeader + 4));
        const auto height = std::int32_t(reader.u32At(kInfoHeader + 8));
        // INT32_MIN has to be refused before std::abs, as its absolute value does not fit an int.
        // A height of -480 passes and becomes 480.
        if (width <= 0 || height == 0 || height == INT32_MIN)
            reader.fail("corrupt BMP: image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
        header.width = std::uint32_t(width);
        header.height = std::uint32_t(std::abs(height));
        bitsPerPixel = reader.u16At(kInfoHeader + 14);
    }
    else
        reader.fail("corrupt BMP: information header of " + std::to_string(infoSize) + " bytes");
    // Needed for the 12-byte layout, whose sizes have not been tested for zero yet.
    if (header.width == 0 || header.height == 0)
        reader.fail("corrupt BMP: empty image");
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
        bitsPerPixel != 32)
        reader.fail("corrupt BMP: " + std::to_string(bitsPerPixel) + " bits per pixel");
    // The depth per pixel is checked but not stored: 1-bit and 32-bit files alike report 8-bit
    // samples.
    header.bitsPerSample = 8;
    return header;
}

} // namespace ImagePipeline
