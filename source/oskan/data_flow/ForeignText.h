#pragma once

/// @file
/// Texts of other types than String (std::string, std::string_view) where the framework takes a
/// name: the overloads that take them, and the conversion they share.

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/String.h>

#include <string_view>
#include <type_traits>

namespace Oskan {
namespace DataFlow {

namespace detail {
/// True for a text type that converts to std::string_view but not to String, such as
/// std::string and std::string_view. A string literal and a `const char*` convert to String, so
/// they keep taking the String overloads and never meet two equally good ones.
template <class Text>
inline constexpr bool isForeignText =
    std::is_convertible_v<const Text&, std::string_view> && !std::is_convertible_v<const Text&, String>;

/// Enables an overload for foreign texts only.
template <class Text>
using IfForeignText = std::enable_if_t<isForeignText<Text>, int>;
} // namespace detail

/// A String with the characters of `text`; its memory comes from the core allocation.
inline String toString(std::string_view text)
{
    return String(text.data(), text.size());
}

} // namespace DataFlow
} // namespace Oskan
