/*
 * Finds the orientation in the TIFF structure of an EXIF block and turns a decoded image
 * accordingly. The value 1, for which apply changes nothing, also stands for a missing entry, an
 * unsuitable value and truncated data, so callers need not handle malformed EXIF themselves.
 */
#include "io/ExifOrientation.h"

#include "io/ByteReader.h"
#include "io/MalformedImage.h"

#include <opencv2/core.hpp>

#include <cstring>

namespace ImagePipeline {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

int orientationIn(const std::vector<std::uint8_t>& tiff)
{
    ByteReader reader(tiff, ByteReader::Order::kBigEndian, "EXIF data");
    if (reader.matchesAt(0, "II"))
        reader.setOrder(ByteReader::Order::kLittleEndian);
    else if (!reader.matchesAt(0, "MM"))
        return 1;
    // Fails as well when the byte order is wrong, since 42 would then read as 10752.
    if (reader.u16At(2) != 42)
        return 1;
    reader.seek(reader.u32At(4));
    const std::uint16_t entries = reader.u16();
    for (std::uint16_t i = 0; i < entries; ++i)
    {
        // The position stays just behind the entry count, because the offset reads do not move it.
        // With the directory at offset 8, the third 12-byte entry starts at 10 + 24 = 34. A count
        // larger than the data ends in MalformedImage, which read turns into 1.
        const std::size_t entry = reader.position() + 12 * std::size_t(i);
        if (reader.u16At(entry) == kOrientationTag && reader.u16At(entry + 2) == kShortType)
        {
            const int value = reader.u16At(entry + 8);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

} // namespace

int ExifOrientation::read(const std::uint8_t* data, std::size_t size)
{
    try
    {
        return orientationIn(std::vector<std::uint8_t>(data, data + size));
    }
    catch (const MalformedImage&)
    {
        return 1;
    }
}

int ExifOrientation::readAfterPrefix(const std::uint8_t* data, std::size_t size)
{
    static const char kPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
    // The size is tested first so that memcmp stays within the data; without the prefix, the block
    // is taken to start with the TIFF header.
    if (size >= sizeof kPrefix && std::memcmp(data, kPrefix, sizeof kPrefix) == 0)
        return read(data + sizeof kPrefix, size - sizeof kPrefix);
    return read(data, size);
}

void ExifOrientation::apply(int orientation, cv::Mat& image)
{
    // 2 to 4 mirror or turn the image in its plane; 5 to 8 also swap its rows and columns.
    if (orientation >= 5 && orientation <= 8)
        cv::transpose(image, image);
    // After the transpose 5 is finished, 6 becomes a quarter turn clockwise and 8 one
    // counter-clockwise. Flipping before transposing would turn 6 and 8 the opposite way.
    switch (orientation)
    {
    case 2:
    case 6: cv::flip(image, image, 1); break;  // mirrored left to right
    case 3:
    case 7: cv::flip(image, image, -1); break; // turned half round
    case 4:
    case 8: cv::flip(image, image, 0); break;  // mirrored top to bottom
    default: break;
    }
}

} // namespace ImagePipeline
