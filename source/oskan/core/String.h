#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/OskanAllocator.h>

#include <string>

namespace Oskan {

/// The libraries' character string, whose memory comes from the core allocation. It converts to
/// std::string_view implicitly; Oskan::DataFlow::Kit has the conversions to and from std::string.
using String = std::basic_string<char, std::char_traits<char>, OskanAllocator<char>>;

} // namespace Oskan
