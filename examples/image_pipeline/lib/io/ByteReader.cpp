/*
 * Assembles unsigned numbers from a byte vector that it refers to but does not own, so the vector
 * must outlive the reader. The sequential reads call their offset counterparts and then advance
 * the position; all of them end in numberAt, which checks the range first. The position moves only
 * after a successful check, so a throw leaves it unchanged and it never passes the end.
 */
#include "io/ByteReader.h"

#include "io/MalformedImage.h"

#include <utility>

namespace ImagePipeline {

ByteReader::ByteReader(const std::vector<std::uint8_t>& bytes, Order order, std::string what)
    : bytes_(bytes), order_(order), what_(std::move(what))
{
}

void ByteReader::seek(std::size_t offset)
{
    require(offset, 0);
    position_ = offset;
}

void ByteReader::skip(std::size_t count)
{
    require(position_, count);
    position_ += count;
}

std::uint8_t ByteReader::u8()
{
    const std::uint8_t value = u8At(position_);
    position_ += 1;
    return value;
}

std::uint16_t ByteReader::u16()
{
    const std::uint16_t value = u16At(position_);
    position_ += 2;
    return value;
}

std::uint32_t ByteReader::u32()
{
    const std::uint32_t value = u32At(position_);
    position_ += 4;
    return value;
}

std::uint8_t ByteReader::u8At(std::size_t offset) const
{
    return static_cast<std::uint8_t>(numberAt(offset, 1));
}

std::uint16_t ByteReader::u16At(std::size_t offset) const
{
    return static_cast<std::uint16_t>(numberAt(offset, 2));
}

std::uint32_t ByteReader::u32At(std::size_t offset) const
{
    return numberAt(offset, 4);
}

bool ByteReader::matchesAt(std::size_t offset, const std::string& text) const
{
    // A text that would run past the end counts as a mismatch, not as an error.
    if (offset > bytes_.size() || bytes_.size() - offset < text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (bytes_[offset + i] != static_cast<std::uint8_t>(text[i]))
            return false;
    return true;
}

void ByteReader::fail(const std::string& problem) const
{
    throw MalformedImage(problem);
}

void ByteReader::require(std::size_t offset, std::size_t count) const
{
    // The first test keeps the subtraction from wrapping, as offset + count could. With 10 bytes,
    // offset 8 allows a count of 2 but not 3, and offset 10 allows 0, which lets seek go to the
    // very end.
    if (offset > bytes_.size() || bytes_.size() - offset < count)
        throw MalformedImage("truncated " + what_);
}

std::uint32_t ByteReader::numberAt(std::size_t offset, std::size_t count) const
{
    require(offset, count);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Visits the most significant byte first in either order: the bytes 0x12 0x34 give 0x1234
        // big-endian and 0x3412 little-endian.
        const std::size_t index = order_ == Order::kBigEndian ? offset + i : offset + count - 1 - i;
        value = (value << 8) | bytes_[index];
    }
    return value;
}

} // namespace ImagePipeline
