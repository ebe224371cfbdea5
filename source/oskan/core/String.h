#pragma once

#include <oskan/core/OskanAllocator.h>

#include <string>

namespace Oskan {

// Character string whose memory comes from the core allocation.
using String = std::basic_string<char, std::char_traits<char>, OskanAllocator<char>>;

} // namespace Oskan
