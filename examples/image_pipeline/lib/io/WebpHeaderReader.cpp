/*
 * Walks the chunks of a WebP file and fills an ImageHeader from those that describe the picture.
 * read first checks the size in the RIFF header against the file, then uses it as the limit for
 * each chunk, and hands image chunks to the function for their kind. The walk goes on after the
 * image is found, because an EXIF chunk may follow it.
 */
#include "io/WebpHeaderReader.h"

#include "io/ByteReader.h"
#include "io/ExifOrientation.h"

#include <string>

namespace ImagePipeline {

namespace {

constexpr std::size_t kFirstChunk = 12;
constexpr std::size_t kChunkHeader = 8;
constexpr std::uint8_t kAnimationFlag = 0x02;
constexpr std::uint8_t kAlphaFlag = 0x10;

void readLossy(const ByteReader& reader, std::size_t data, ImageHeader& header)
{
    // A 3-byte frame tag, the start code 9d 01 2a, then 14-bit width and height.
    if (reader.u8At(data + 3) != 0x9d || reader.u8At(data + 4) != 0x01 || reader.u8At(data + 5) != 0x2a)
        reader.fail("corrupt WebP: no VP8 start code");
    // The upper two bits hold a scaling hint, not size: 0x4280 gives 0x0280 = 640.
    header.width = reader.u16At(data + 6) & 0x3fffu;
    header.height = reader.u16At(data + 8) & 0x3fffu;
}

void readLossless(const ByteReader& reader, std::size_t data, ImageHeader& header)
{
    // The signature 0x2f, then width - 1 and height - 1 in 14 bits each and the alpha bit.
    if (reader.u8At(data) != 0x2f)
        reader.fail("corrupt WebP: no VP8L signature");
    const std::uint32_t bits = reader.u32At(data + 1);
    // For 640 x 480 the fields hold 639 and 479; the added 1 means that this size is never zero.
    header.width = (bits & 0x3fffu) + 1;
    header.height = ((bits >> 14) & 0x3fffu) + 1;
    header.alpha = (bits >> 28) & 1u;
}

void readExtended(const ByteReader& reader, std::size_t data, ImageHeader& header)
{
    const std::uint8_t flags = reader.u8At(data);
    if (flags & kAnimationFlag)
        reader.fail("unsupported WebP: an animation");
    header.alpha = (flags & kAlphaFlag) != 0;
    // Reads four bytes and drops the last, which belongs to what follows: the height after the
    // width, the next chunk after the height.
    const auto value24 = [&](std::size_t at) { return reader.u32At(at) & 0xffffffu; };
    header.width = value24(data + 4) + 1;
    header.height = value24(data + 7) + 1;
}

} // namespace

bool WebpHeaderReader::matches(const std::vector<std::uint8_t>& bytes)
{
    const ByteReader reader(bytes, ByteReader::Order::kLittleEndian, "WebP");
    return reader.matchesAt(0, "RIFF") && reader.matchesAt(8, "WEBP");
}

ImageHeader WebpHeaderReader::read(const std::vector<std::uint8_t>& bytes)
{
    ImageHeader header;
    header.format = ImageFormat::kWebp;
    ByteReader reader(bytes, ByteReader::Order::kLittleEndian, "WebP");
    // The stored size leaves out the 8 bytes of "RIFF" and the size itself. The sum is made in 64
    // bits so that a size near 2^32 cannot wrap.
    const std::uint64_t riffEnd = std::uint64_t(reader.u32At(4)) + kChunkHeader;
    if (riffEnd > bytes.size())
        reader.fail("truncated WebP: " + std::to_string(bytes.size()) + " of the " + std::to_string(riffEnd) +
                    " bytes its header announces");
    bool haveImage = false;
    for (std::size_t chunk = kFirstChunk; chunk + kChunkHeader <= riffEnd;)
    {
        const std::string type(reinterpret_cast<const char*>(bytes.data() + chunk), 4);
        const std::uint32_t size = reader.u32At(chunk + 4);
        const std::size_t data = chunk + kChunkHeader;
        // The loop condition ensures data <= riffEnd, so the difference cannot wrap; adding size
        // to data first is avoided.
        if (size > riffEnd - data)
            reader.fail("truncated WebP: chunk " + type + " of " + std::to_string(size) +
                        " bytes runs past the end of the file");
        // VP8X does not count as the image: a VP8 or VP8L chunk must still come, and the first one
        // replaces the size. VP8 leaves alpha as VP8X or ALPH set it, while VP8L sets its own.
        if (type == "VP8X")
            readExtended(reader, data, header);
        else if (type == "VP8 " && !haveImage)
            readLossy(reader, data, header);
        else if (type == "VP8L" && !haveImage)
            readLossless(reader, data, header);
        else if (type == "ALPH")
            header.alpha = true;
        else if (type == "EXIF")
            header.orientation = ExifOrientation::readAfterPrefix(bytes.data() + data, size);
        haveImage = haveImage || type == "VP8 " || type == "VP8L";
        // A chunk at 12 with 5 bytes has its data at 20, so the next one starts at 20 + 5 + 1 =
        // 26.
        chunk = data + size + (size & 1u); // chunks are padded to an even size
    }
    if (!haveImage)
        reader.fail("corrupt WebP: no image data");
    // Only a VP8 chunk can lead here, since the other two kinds add 1 to each side.
    if (header.width == 0 || header.height == 0)
        reader.fail("corrupt WebP: empty image");
    return header;
}

} // namespace ImagePipeline
