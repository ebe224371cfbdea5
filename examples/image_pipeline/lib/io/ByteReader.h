#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ImagePipeline {

// Reads numbers of a file's header from its bytes, big- or little-endian, with every access
// checked against the end of the bytes: reading past it throws MalformedImage "truncated
// <what>". The reader keeps a position; the *At operations read at an offset and leave it.
class ByteReader
{
public:
    enum class Order { kBigEndian, kLittleEndian };

    // `what` names the bytes in messages, for instance "PNG" or "JPEG header".
    ByteReader(const std::vector<std::uint8_t>& bytes, Order order, std::string what);

    void setOrder(Order order) { order_ = order; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }
    bool atEnd() const { return position_ >= bytes_.size(); }

    // Moves to `offset` (at most the end); throws when it lies beyond.
    void seek(std::size_t offset);
    void skip(std::size_t count);

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint8_t u8At(std::size_t offset) const;
    std::uint16_t u16At(std::size_t offset) const;
    std::uint32_t u32At(std::size_t offset) const;
    // True when the `text.size()` bytes at `offset` are those of `text`.
    bool matchesAt(std::size_t offset, const std::string& text) const;

    // Throws MalformedImage with `problem` as its text.
    [[noreturn]] void fail(const std::string& problem) const;

private:
    void require(std::size_t offset, std::size_t count) const;
    std::uint32_t numberAt(std::size_t offset, std::size_t count) const;

    const std::vector<std::uint8_t>& bytes_;
    Order order_;
    std::string what_;
    std::size_t position_ = 0;
};

} // namespace ImagePipeline
