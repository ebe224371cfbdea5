/*
 * Reads the first directory of a TIFF file into an ImageHeader. read takes the byte order from the
 * first two bytes, follows the offset at byte 4 to the directory and collects the tags it knows
 * over preset defaults. The checks wait until the last entry has been read, as grey and alpha each
 * depend on more than one value. firstValue finds where a tag's value is stored.
 */
#include "io/TiffHeaderReader.h"

#include "io/ByteReader.h"

#include <string>

namespace ImagePipeline {

namespace {

enum Tag : std::uint16_t
{
    kWidth = 256,
    kHeight = 257,
    kBitsPerSample = 258,
    kPhotometric = 262,
    kSamplesPerPixel = 277,
    kExtraSamples = 338,
    kSampleFormat = 339,
};
enum Type : std::uint16_t
{
    kShort = 3,
    kLong = 4,
};
constexpr std::uint16_t kUnsignedIntegers = 1;
constexpr std::uint16_t kMinIsWhite = 0;
constexpr std::uint16_t kMinIsBlack = 1;

// The first value of an IFD entry of one of the integer types. With several values, a value of
// up to 4 bytes in all sits in the entry itself; otherwise the entry holds the values' offset.
std::uint32_t firstValue(const ByteReader& reader, std::size_t entry)
{
    // An entry has 12 bytes: the tag at 0, the type at 2, the count at 4, and the value or its
    // offset at 8.
    const std::uint16_t type = reader.u16At(entry + 2);
    const std::uint32_t count = reader.u32At(entry + 4);
    if (type != kShort && type != kLong)
        reader.fail("corrupt TIFF: tag " + std::to_string(reader.u16At(entry)) + " of type " + std::to_string(type));
    const std::size_t size = type == kShort ? 2 : 4;
    // One or two shorts fit into the entry; three take 6 bytes, so the field holds an offset. The
    // 64-bit product cannot wrap for a large count.
    const std::size_t at = std::uint64_t(count) * size <= 4 ? entry + 8 : reader.u32At(entry + 8);
    // The width must follow the type: in a big-endian file the short 8 is stored as 00 08 00 00,
    // which would read as 524288 in 32 bits.
    return type == kShort ? reader.u16At(at) : reader.u32At(at);
}

} // namespace

bool TiffHeaderReader::matches(const std::vector<std::uint8_t>& bytes)
{
    const ByteReader reader(bytes, ByteReader::Order::kBigEndian, "TIFF");
    // The last two signatures are BigTIFF's, matched so that read can refuse such a file by name.
    return reader.matchesAt(0, std::string("II*\0", 4)) || reader.matchesAt(0, std::string("MM\0*", 4)) ||
           reader.matchesAt(0, std::string("II+\0", 4)) || reader.matchesAt(0, std::string("MM\0+", 4));
}

ImageHeader TiffHeaderReader::read(const std::vector<std::uint8_t>& bytes)
{
    ImageHeader header;
    header.format = ImageFormat::kTiff;
    ByteReader reader(bytes, ByteReader::Order::kBigEndian, "TIFF");
    // Must come before the first number is read: 2a 00 is 42 in little-endian order but 10752 in
    // big-endian order.
    if (reader.matchesAt(0, "II"))
        reader.setOrder(ByteReader::Order::kLittleEndian);
    if (reader.u16At(2) != 42)
        reader.fail("unsupported TIFF: BigTIFF");
    reader.seek(reader.u32At(4));
    const std::uint16_t entries = reader.u16();
    // These values stand when the file lacks the tag: one unsigned grey sample per pixel.
    std::uint32_t samples = 1;
    std::uint32_t extraSamples = 0;
    std::uint32_t sampleFormat = kUnsignedIntegers;
    std::uint32_t photometric = kMinIsBlack;
    for (std::uint16_t i = 0; i < entries; ++i)
    {
        // The position stays just behind the entry count, since the loop reads only at explicit
        // offsets; entry 2 starts 24 bytes further on.
        const std::size_t entry = reader.position() + 12 * std::size_t(i);
        switch (reader.u16At(entry))
        {
        case kWidth:
            header.width = firstValue(reader, entry);
            break;
        case kHeight:
            header.height = firstValue(reader, entry);
            break;
        case kBitsPerSample:
            header.bitsPerSample = int(firstValue(reader, entry));
            break;
        case kPhotometric:
            photometric = firstValue(reader, entry);
            break;
        case kSamplesPerPixel:
            samples = firstValue(reader, entry);
            break;
        case kExtraSamples:
            // Takes the entry's count, not its value: how many extra samples there are matters
            // here, not their kind.
            extraSamples = reader.u32At(entry + 4);
            break;
        case kSampleFormat:
            sampleFormat = firstValue(reader, entry);
            break;
        default:
            break;
        }
    }
    if (header.width == 0 || header.height == 0)
        reader.fail("corrupt TIFF: no image size in its first directory");
    if (sampleFormat != kUnsignedIntegers || header.bitsPerSample < 1 || header.bitsPerSample > 16)
        reader.fail("unsupported TIFF: " + std::to_string(header.bitsPerSample) + "-bit samples of format " +
                    std::to_string(sampleFormat) + " (unsigned integers of up to 16 bits are read)");
    if (samples < 1 || samples > 4)
        reader.fail("unsupported TIFF: " + std::to_string(samples) + " samples per pixel (1 to 4 are read)");
    header.grey = photometric == kMinIsWhite || photometric == kMinIsBlack;
    // Needs a sample beyond the grey or colour ones: with one extra sample, grey with 2 samples
    // has alpha, and so has colour with 4, but not colour with 3.
    header.alpha = extraSamples > 0 && samples > (header.grey ? 1u : 3u);
    return header;
}

} // namespace ImagePipeline
