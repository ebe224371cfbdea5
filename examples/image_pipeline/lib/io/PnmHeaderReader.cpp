/*
 * Fills an ImageHeader from the start of a Netpbm file without decoding pixels. read derives the
 * format from the signature digit, takes the numbers in file order from one HeaderNumbers, whose
 * position moves on with each call, and for binary kinds compares the bytes left with the bytes
 * the size calls for. It looks at bytes[1] unchecked, so matches must have accepted the bytes
 * first.
 */
#include "io/PnmHeaderReader.h"

#include "io/MalformedImage.h"

#include <cctype>
#include <string>

namespace ImagePipeline {

namespace {

// The header's numbers, read one after the other.
class HeaderNumbers
{
public:
    HeaderNumbers(const std::vector<std::uint8_t>& bytes, const char* format)
        : bytes_(bytes), format_(format), position_(2)
    {
    }

    std::uint64_t next(const char* what)
    {
        skipBlanksAndComments();
        if (position_ >= bytes_.size())
            throw MalformedImage(std::string("truncated ") + format_ + ": no " + what);
        if (!std::isdigit(bytes_[position_]))
            throw MalformedImage(std::string("corrupt ") + format_ + ": bad " + what);
        std::uint64_t value = 0;
        // Stops once value reaches 2^40, so 64 bits cannot overflow. Twenty nines stop at 13
        // digits and the rest is taken for the next number, but read still refuses the file, as
        // 2^40 is beyond both of its limits.
        while (position_ < bytes_.size() && std::isdigit(bytes_[position_]) && value < (1ull << 40))
            value = 10 * value + (bytes_[position_++] - '0');
        return value;
    }

    // After the last number: one white-space character, then the pixel data.
    std::size_t dataOffset() const { return position_ + 1; }

private:
    void skipBlanksAndComments()
    {
        while (position_ < bytes_.size())
        {
            if (bytes_[position_] == '#')
                while (position_ < bytes_.size() && bytes_[position_] != '\n' && bytes_[position_] != '\r')
                    ++position_;
            else if (std::isspace(bytes_[position_]))
                ++position_;
            else
                return;
        }
    }

    const std::vector<std::uint8_t>& bytes_;
    const char* format_;
    std::size_t position_;
};

} // namespace

bool PnmHeaderReader::matches(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' && std::isspace(bytes[2]);
}

ImageHeader PnmHeaderReader::read(const std::vector<std::uint8_t>& bytes)
{
    const int kind = bytes[1] - '0'; // 1 to 3 plain text, 4 to 6 binary
    // The binary kinds repeat the order of the plain ones: P2 gives 1 % 3 = 1 and P5 gives 4 % 3 =
    // 1, both PGM.
    const int type = (kind - 1) % 3; // 0 PBM, 1 PGM, 2 PPM
    ImageHeader header;
    header.format = type == 0 ? ImageFormat::kPbm : type == 1 ? ImageFormat::kPgm : ImageFormat::kPpm;
    const char* name = formatName(header.format);
    HeaderNumbers numbers(bytes, name);
    const std::uint64_t width = numbers.next("width");
    const std::uint64_t height = numbers.next("height");
    // PBM stores no largest sample; asking for one would read into its pixel data.
    const std::uint64_t maximum = type == 0 ? 1 : numbers.next("largest sample");
    if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX)
        throw MalformedImage(std::string("corrupt ") + name + ": image of " + std::to_string(width) + " x " +
                             std::to_string(height) + " pixels");
    if (maximum == 0 || maximum > 65535)
        throw MalformedImage(std::string("corrupt ") + name + ": largest sample " + std::to_string(maximum));
    header.width = std::uint32_t(width);
    header.height = std::uint32_t(height);
    header.bitsPerSample = type == 0 ? 1 : maximum > 255 ? 16 : 8;
    header.grey = type != 2;
    // Plain text samples vary in length, so only binary kinds have a size to compare.
    if (kind >= 4)
    {
        // PBM packs 8 pixels into a byte and pads each row: 10 pixels take 17 / 8 = 2 bytes. A PPM
        // row of 10 pixels with a maximum of 1023 takes 10 * 3 * 2 = 60.
        const std::uint64_t rowBytes = type == 0 ? (width + 7) / 8 : width * (type == 2 ? 3 : 1) * (maximum > 255 ? 2 : 1);
        const std::uint64_t needed = rowBytes * height;
        // If the file ends with the last digit, dataOffset() is one past its size; the comparison
        // keeps the subtraction from wrapping.
        const std::uint64_t present = bytes.size() > numbers.dataOffset() ? bytes.size() - numbers.dataOffset() : 0;
        if (present < needed)
            throw MalformedImage(std::string("truncated ") + name + ": " + std::to_string(present) + " of " +
                                 std::to_string(needed) + " bytes of pixel data");
    }
    return header;
}

} // namespace ImagePipeline
