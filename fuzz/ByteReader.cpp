/*
 * Hands out the input's bytes in order, then zeros without end.
 */
#include "ByteReader.h"

namespace OskanFuzz {

std::uint8_t ByteReader::byte()
{
    return done() ? 0 : data_[position_++];
}

std::size_t ByteReader::below(std::size_t count)
{
    // A count of 0 uses up no byte and avoids a division by zero.
    return count == 0 ? 0 : byte() % count;
}

} // namespace OskanFuzz
