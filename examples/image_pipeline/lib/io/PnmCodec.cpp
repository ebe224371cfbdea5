/*
 * Turns the bytes of a binary Netpbm file into an Image, and an Image back into such bytes. decode
 * takes the channel count from the second signature byte, then steps one PnmHeaderReader through
 * width, height and sample maximum; the calls share its position, so their order must be the
 * file's. The offset behind the header goes to copySamples, which fills the Image that allocate
 * made. Damaged headers and samples end in an ImageFileError that carries the path.
 */
#include "io/PnmCodec.h"

#include "image/Image.h"
#include "io/ImageFileError.h"

#include <cctype>
#include <stdexcept>

namespace ImagePipeline {

namespace {

constexpr std::size_t kLargestHeaderNumber = 1u << 30;

// Reads the header fields of a Netpbm file: decimal numbers separated by white space and
// comments that run from '#' to the end of the line.
class PnmHeaderReader
{
public:
    // Keeps references to both arguments, so they must outlive the reader.
    PnmHeaderReader(const BinaryFile::Bytes& bytes, const std::string& path) : bytes_(bytes), path_(path) {}

    std::size_t number(const char* field)
    {
        skipSpaceAndComments();
        if (position_ >= bytes_.size())
            throw ImageFileError(path_, std::string("truncated header: no ") + field);
        if (!std::isdigit(bytes_[position_]))
            throw ImageFileError(path_, std::string("malformed header: bad ") + field);
        std::size_t value = 0;
        while (position_ < bytes_.size() && std::isdigit(bytes_[position_]))
        {
            value = value * 10 + (bytes_[position_++] - '0');
            // Checked after each digit, so that a long run of digits is refused well before value
            // could wrap a 64-bit size_t.
            if (value > kLargestHeaderNumber)
                throw ImageFileError(path_, std::string("malformed header: ") + field + " out of range");
        }
        return value;
    }

    // The single white-space byte that ends the header; returns the offset of the samples.
    std::size_t endOfHeader()
    {
        if (position_ >= bytes_.size() || !std::isspace(bytes_[position_]))
            throw ImageFileError(path_, "truncated header: no pixel data");
        // Skips exactly one byte, because the samples may begin with a byte that looks like white
        // space: a sample of 10 is a line feed.
        return position_ + 1;
    }

private:
    void skipSpaceAndComments()
    {
        while (position_ < bytes_.size())
        {
            // A comment ends in front of its line feed, which the next round skips as white space.
            if (bytes_[position_] == '#')
                while (position_ < bytes_.size() && bytes_[position_] != '\n')
                    ++position_;
            else if (std::isspace(bytes_[position_]))
                ++position_;
            else
                return;
        }
    }

    const BinaryFile::Bytes& bytes_;
    const std::string& path_;
    // Starts behind the two signature bytes.
    std::size_t position_ = 2;
};

std::size_t channelsOfKind(char kind, const std::string& path)
{
    if (kind == '5')
        return 1;
    if (kind == '6')
        return 3;
    throw ImageFileError(path, std::string("unsupported kind of Netpbm file (P") + kind +
                                   "); only binary PGM (P5) and PPM (P6) are read");
}

Image allocate(std::size_t width, std::size_t height, std::size_t channels, const std::string& path)
{
    if (width == 0 || height == 0)
        throw ImageFileError(path, "malformed header: empty image");
    // Turns the constructor's std::length_error into the error type that the other checks throw,
    // with the path and the refused size.
    try
    {
        return Image(width, height, channels);
    }
    catch (const std::length_error&)
    {
        throw ImageFileError(path, "image too large (" + std::to_string(width) + " x " + std::to_string(height) +
                                       " pixels)");
    }
}

void copySamples(const BinaryFile::Bytes& bytes, std::size_t offset, std::size_t maximum, Image& image,
                 const std::string& path)
{
    const std::size_t needed = image.pixels().size();
    // Cannot wrap below zero, since endOfHeader returns at most bytes.size().
    const std::size_t available = bytes.size() - offset;
    if (available < needed)
        throw ImageFileError(path, "truncated pixel data (" + std::to_string(available) + " of " +
                                       std::to_string(needed) + " bytes)");
    for (std::size_t i = 0; i < needed; ++i)
    {
        const std::size_t sample = bytes[offset + i];
        if (sample > maximum)
            throw ImageFileError(path, "corrupt pixel data: sample above the maximum " + std::to_string(maximum));
        // Adding half the maximum rounds to the nearest value: with a maximum of 100, a sample of
        // 50 becomes (12750 + 50) / 100 = 128. A maximum of 255 leaves samples unchanged.
        image.pixels()[i] = static_cast<std::uint8_t>((sample * 255 + maximum / 2) / maximum);
    }
}

} // namespace

bool PnmCodec::hasSignature(const BinaryFile::Bytes& bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7';
}

Image PnmCodec::decode(const BinaryFile::Bytes& bytes, const std::string& path)
{
    const std::size_t channels = channelsOfKind(static_cast<char>(bytes.at(1)), path);
    PnmHeaderReader header(bytes, path);
    const std::size_t width = header.number("width");
    const std::size_t height = header.number("height");
    const std::size_t maximum = header.number("maximum value");
    // copySamples divides by the maximum and reads one byte per sample, while a maximum above 255
    // means two bytes.
    if (maximum == 0 || maximum > 255)
        throw ImageFileError(path, "unsupported sample maximum " + std::to_string(maximum) + " (1 to 255 are read)");
    const std::size_t offset = header.endOfHeader();
    Image image = allocate(width, height, channels, path);
    copySamples(bytes, offset, maximum, image, path);
    return image;
}

BinaryFile::Bytes PnmCodec::encode(const Image& image)
{
    // The last line feed is the single white-space byte that endOfHeader expects, and the maximum
    // of 255 lets decode return the samples unchanged.
    const std::string header = std::string(image.channels() == 1 ? "P5" : "P6") + "\n" +
                               std::to_string(image.width()) + " " + std::to_string(image.height()) + "\n255\n";
    BinaryFile::Bytes bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), image.pixels().begin(), image.pixels().end());
    return bytes;
}

} // namespace ImagePipeline
