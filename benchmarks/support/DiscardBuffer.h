#pragma once

#include <streambuf>

namespace OskanBench {

// A stream buffer that accepts and drops every character, so that writing to a stream on it
// costs only the formatting.
class DiscardBuffer : public std::streambuf
{
protected:
    int_type overflow(int_type character) override { return traits_type::not_eof(character); }
    std::streamsize xsputn(const char_type*, std::streamsize count) override { return count; }
};

} // namespace OskanBench
