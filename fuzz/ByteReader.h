#pragma once

#include <cstddef>
#include <cstdint>

namespace OskanFuzz {

// Reads the fuzzer's input one byte at a time; an exhausted input reads as zeros.
class ByteReader
{
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool done() const { return position_ >= size_; }
    std::uint8_t byte();
    // A value from 0 to count - 1.
    std::size_t below(std::size_t count);
    bool flag() { return (byte() & 1) != 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

} // namespace OskanFuzz
