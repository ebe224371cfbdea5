#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/ForeignText.h>
#include <oskan/data_flow/String.h>

#include <string>
#include <string_view>

namespace Oskan {
namespace DataFlow {
namespace Kit {

/// A String with the characters of `text`; its memory comes from the core allocation.
using DataFlow::toString;

/// A std::string with the characters of `text` (a String converts to std::string_view implicitly).
inline std::string toStdString(std::string_view text)
{
    return std::string(text.data(), text.size());
}

/// A view of the characters of `text`, valid while `text` lives and is not changed.
inline std::string_view toStringView(const String& text) noexcept
{
    return std::string_view(text.data(), text.size());
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
