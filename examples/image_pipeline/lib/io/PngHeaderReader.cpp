/*
 * Reads the image header chunk, which must come first, then steps from chunk to chunk until IEND,
 * taking the orientation from an eXIf chunk if it meets one. Reaching IEND is the condition for
 * success, so a file cut short is refused before decoding. Pixel data is skipped, and checksums
 * are not compared.
 */
#include "io/PngHeaderReader.h"

#include "io/ByteReader.h"
#include "io/ExifOrientation.h"

#include <string>

namespace ImagePipeline {

namespace {

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::uint32_t kLargestChunk = 0x7fffffffu;
constexpr std::size_t kLengthAndType = 8;
// What surrounds a chunk's data once its length has been read: four bytes of type and four of CRC.
constexpr std::size_t kTypeAndCrc = 8;

void readImageHeader(ByteReader& reader, ImageHeader& header)
{
    // The 13 bytes are width and height (4 each), bit depth, colour type and three method bytes.
    // The type is compared in place and skipped afterwards.
    if (reader.u32() != 13 || !reader.matchesAt(reader.position(), "IHDR"))
        reader.fail("corrupt PNG: no IHDR chunk first");
    reader.skip(4);
    header.width = reader.u32();
    header.height = reader.u32();
    const int bitDepth = reader.u8();
    const int colourType = reader.u8();
    if (header.width == 0 || header.height == 0 || header.width > kLargestChunk || header.height > kLargestChunk)
        reader.fail("corrupt PNG: image of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                    " pixels");
    const bool known = colourType == 0 || colourType == 2 || colourType == 3 || colourType == 4 || colourType == 6;
    if (!known || bitDepth < 1 || bitDepth > 16)
        reader.fail("corrupt PNG: colour type " + std::to_string(colourType) + " at " + std::to_string(bitDepth) +
                    " bits");
    // Colour type 3 is a palette, whose entries have 8 bits per sample however short the indices
    // are.
    header.bitsPerSample = colourType == 3 ? 8 : bitDepth;
    header.grey = colourType == 0 || colourType == 4;
    header.alpha = colourType == 4 || colourType == 6;
    reader.skip(3 + 4); // compression, filter and interlace methods; CRC
}

} // namespace

bool PngHeaderReader::matches(const std::vector<std::uint8_t>& bytes)
{
    return ByteReader(bytes, ByteReader::Order::kBigEndian, "PNG").matchesAt(0, kSignature);
}

ImageHeader PngHeaderReader::read(const std::vector<std::uint8_t>& bytes)
{
    ImageHeader header;
    header.format = ImageFormat::kPng;
    ByteReader reader(bytes, ByteReader::Order::kBigEndian, "PNG");
    reader.skip(kSignature.size());
    readImageHeader(reader, header);
    while (true)
    {
        if (reader.remaining() < kLengthAndType)
            reader.fail("truncated PNG: no IEND chunk");
        const std::uint32_t length = reader.u32();
        // The type is copied without advancing, so the position stays on it for the checks and
        // offsets below. The test above has already ensured that these four bytes exist.
        const std::string type(reinterpret_cast<const char*>(bytes.data() + reader.position()), 4);
        // A chunk of length 100 needs 108 more bytes here. This must precede the eXIf branch,
        // which hands out a raw pointer and the length.
        if (length > kLargestChunk || reader.remaining() < std::size_t(length) + kTypeAndCrc)
            reader.fail("truncated PNG: chunk " + type + " of " + std::to_string(length) +
                        " bytes runs past the end of the file");
        // Whatever follows IEND is ignored.
        if (type == "IEND")
            return header;
        if (type == "eXIf")
            header.orientation = ExifOrientation::read(bytes.data() + reader.position() + 4, length);
        // Type, data and CRC, which leads to the next chunk's length.
        reader.skip(4 + std::size_t(length) + 4);
    }
}

} // namespace ImagePipeline
