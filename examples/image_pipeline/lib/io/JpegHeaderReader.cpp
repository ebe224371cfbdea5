/*
 * Walks a JPEG's bytes marker by marker, from just after the start-of-image marker to the
 * end-of-image one. A segment with a length is skipped as a whole and its data is then read back
 * from its recorded position; after a scan's header, the coded data is searched for the next
 * marker. The first frame header fills the ImageHeader, and later ones are only compared with it.
 */
#include "io/JpegHeaderReader.h"

#include "io/ByteReader.h"
#include "io/ExifOrientation.h"

#include <string>

namespace ImagePipeline {

namespace {

constexpr std::uint8_t kMarker = 0xff;
constexpr std::uint8_t kStartOfImage = 0xd8;
constexpr std::uint8_t kEndOfImage = 0xd9;
constexpr std::uint8_t kStartOfScan = 0xda;
constexpr std::uint8_t kExifSegment = 0xe1;

bool isFrameHeader(std::uint8_t marker)
{
    // SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool standsAlone(std::uint8_t marker)
{
    return (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01; // RSTn, TEM: no length
}

struct FrameHeader
{
    int precision;
    std::uint32_t height;
    std::uint32_t width;
    int components;

    bool operator==(const FrameHeader& other) const
    {
        return precision == other.precision && height == other.height && width == other.width &&
               components == other.components;
    }
    std::string text() const
    {
        return std::to_string(width) + " x " + std::to_string(height) + ", " + std::to_string(components) +
               " component(s) of " + std::to_string(precision) + " bits";
    }
};

FrameHeader readFrameHeader(const ByteReader& reader, std::size_t segment)
{
    // Precision is byte 0 of the segment's data, height bytes 1 and 2, width 3 and 4, the
    // component count byte 5. The caller has checked that the segment holds these six bytes.
    return {reader.u8At(segment), reader.u16At(segment + 1), reader.u16At(segment + 3), reader.u8At(segment + 5)};
}

void takeFrameHeader(const ByteReader& reader, const FrameHeader& frame, ImageHeader& header)
{
    if (frame.precision != 8)
        reader.fail("unsupported JPEG: " + std::to_string(frame.precision) + "-bit samples (8-bit ones are read)");
    if (frame.width == 0 || frame.height == 0)
        reader.fail("unsupported JPEG: no size in its frame header");
    if (frame.components != 1 && frame.components != 3 && frame.components != 4)
        reader.fail("corrupt JPEG: " + std::to_string(frame.components) + " components");
    header.width = frame.width;
    header.height = frame.height;
    header.bitsPerSample = frame.precision;
    header.grey = frame.components == 1;
}

// From just after a scan's header: the position of the marker that ends its entropy-coded data
// (a 0xff byte followed by neither a stuffed 0 nor a restart marker), or the end of the bytes.
std::size_t endOfScan(const std::vector<std::uint8_t>& bytes, std::size_t position)
{
    // The bound keeps bytes[position + 1] inside the data.
    for (; position + 1 < bytes.size(); ++position)
    {
        if (bytes[position] != kMarker)
            continue;
        const std::uint8_t next = bytes[position + 1];
        // After ff ff the search moves on by one byte, so the second ff can start the marker: in
        // ff ff d9 the position returned is that of the second ff.
        if (next != 0 && next != kMarker && !(next >= 0xd0 && next <= 0xd7))
            return position;
    }
    // Leaves read with no bytes, so it refuses the file as truncated.
    return bytes.size();
}

} // namespace

bool JpegHeaderReader::matches(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= 3 && bytes[0] == kMarker && bytes[1] == kStartOfImage && bytes[2] == kMarker;
}

ImageHeader JpegHeaderReader::read(const std::vector<std::uint8_t>& bytes)
{
    ImageHeader header;
    header.format = ImageFormat::kJpeg;
    ByteReader reader(bytes, ByteReader::Order::kBigEndian, "JPEG");
    // Passes the start-of-image marker, which is not checked here but in matches.
    reader.skip(2);
    bool haveFrame = false;
    FrameHeader first = {};
    while (true)
    {
        if (reader.remaining() < 2)
            reader.fail(haveFrame ? "truncated JPEG: no end-of-image marker" : "truncated JPEG: no frame header");
        if (reader.u8() != kMarker)
            reader.fail("corrupt JPEG: no marker at byte " + std::to_string(reader.position() - 1));
        const std::uint8_t marker = reader.u8();
        if (marker == kMarker)
        {
            // Puts the second ff back: in ff ff c0 it is read again as the first byte of marker
            // c0.
            reader.seek(reader.position() - 1); // fill byte before a marker
            continue;
        }
        if (marker == kEndOfImage)
            break;
        if (standsAlone(marker))
            continue;
        // Where the data starts, behind the two length bytes; kept because skip moves the reader
        // past it.
        const std::size_t segment = reader.position() + 2;
        const std::uint16_t length = reader.u16();
        // The length counts its own two bytes. A smaller one would make the unsigned `length - 2u`
        // below wrap round to a huge count.
        if (length < 2)
            reader.fail("corrupt JPEG: segment of length " + std::to_string(length));
        reader.skip(length - 2u);
        if (isFrameHeader(marker))
        {
            // Two length bytes and the six that readFrameHeader reads.
            if (length < 8)
                reader.fail("corrupt JPEG: frame header of " + std::to_string(length) + " bytes");
            const FrameHeader frame = readFrameHeader(reader, segment);
            if (!haveFrame)
            {
                takeFrameHeader(reader, frame, header); // the decoder's: it decodes the first frame
                first = frame;
                haveFrame = true;
            }
            else if (!(frame == first))
                reader.fail("corrupt JPEG: its frame headers disagree (" + first.text() + ", then " + frame.text() +
                            ")");
        }
        else if (marker == kExifSegment && reader.matchesAt(segment, std::string("Exif\0\0", 6)))
            header.orientation = ExifOrientation::readAfterPrefix(bytes.data() + segment, length - 2u);
        else if (marker == kStartOfScan)
            reader.seek(endOfScan(bytes, reader.position()));
    }
    // Reached by a file such as ff d8 ff d9, which ends properly but describes no image.
    if (!haveFrame)
        reader.fail("corrupt JPEG: no frame header");
    return header;
}

} // namespace ImagePipeline
