#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/String.h>
#include <oskan/data_flow/kit/Enumerators.h>

#include <oskan/core/OskanAllocator.h>

#include <charconv>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

namespace Oskan {
namespace DataFlow {
namespace Kit {

/// An input string stream whose memory comes from the core allocation.
using TextInputStream = std::basic_istringstream<char, std::char_traits<char>, OskanAllocator<char>>;
/// An output string stream whose memory comes from the core allocation.
using TextOutputStream = std::basic_ostringstream<char, std::char_traits<char>, OskanAllocator<char>>;

/// `text` without the white space at its start and its end.
inline std::string_view trimmedText(std::string_view text)
{
    const char* const blanks = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::string_view();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

/// The text form of values of type `T`, which ValueParameter uses for `write` and `read`.
///
/// This general form writes with `operator<<` and reads with `operator>>`, accepting a text
/// that holds one value and nothing else but white space. The kit specialises it for numbers,
/// `bool`, String, std::string and enumerations without stream operators; a host specialises it
/// for a type of its own.
/// @tparam T the value type.
/// @tparam Enable lets a specialisation select a family of types with std::enable_if_t.
template <class T, class Enable = void>
struct ValueText
{
    /// Writes `value` onto `stream`.
    static void write(std::ostream& stream, const T& value) { stream << value; }

    /// Sets `value` from `text`; false, with `value` unchanged, when `text` does not hold a value.
    static bool read(std::string_view text, T& value)
    {
        TextInputStream stream{String(text.data(), text.size())};
        T parsed(value);
        if (!(stream >> parsed))
            return false;
        stream >> std::ws;
        if (!stream.eof())
            return false;
        value = std::move(parsed);
        return true;
    }
};

/// Numbers (every arithmetic type but `bool`), written as the shortest text that reads back to
/// the same value, whatever the stream's format flags and locale.
///
/// Reading accepts white space around the number, and refuses a leading `+`, a number out of
/// the type's range and a negative number for an unsigned type.
template <class T>
struct ValueText<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>
{
    /// Writes `value` onto `stream`.
    static void write(std::ostream& stream, T value)
    {
        char digits[64];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
        stream.write(digits, end.ptr - digits);
    }

    /// Sets `value` from `text`; false, with `value` unchanged, when `text` is not a number of type `T`.
    static bool read(std::string_view text, T& value)
    {
        const std::string_view number = trimmedText(text);
        T parsed{};
        const std::from_chars_result end = std::from_chars(number.data(), number.data() + number.size(), parsed);
        if (end.ec != std::errc() || end.ptr != number.data() + number.size() || number.empty())
            return false;
        value = parsed;
        return true;
    }
};

namespace detail {
// The rest of `stream`, as the read() of a parameter takes it.
inline String remainingText(std::istream& stream)
{
    return String(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

template <class T, class = void>
struct HasStreamOperators : std::false_type
{};
template <class T>
struct HasStreamOperators<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>()),
                                         decltype(std::declval<std::istream&>() >> std::declval<T&>())>>
    : std::true_type
{};
} // namespace detail

/// Enumerations without stream operators of their own, written and read as the number of their
/// underlying type. Reading accepts only the number of an enumerator listed in Enumerators<T>
/// (with none listed, no text), so that a value is never made from a number that names no
/// enumerator. ChoiceParameter gives an enumeration names instead.
template <class T>
struct ValueText<T, std::enable_if_t<std::is_enum_v<T> && !detail::HasStreamOperators<T>::value>>
{
    /// The underlying type, whose text form this is.
    using Number = std::underlying_type_t<T>;

    /// Writes the number of `value` onto `stream`.
    static void write(std::ostream& stream, T value) { ValueText<Number>::write(stream, static_cast<Number>(value)); }

    /// Sets `value` from the text of a listed enumerator's number; false, with `value` unchanged,
    /// for any other text.
    static bool read(std::string_view text, T& value)
    {
        Number number{};
        if (!ValueText<Number>::read(text, number))
            return false;
        const T* enumerator = detail::listedEnumeratorOf<T>(number);
        if (enumerator == nullptr)
            return false;
        value = *enumerator;
        return true;
    }
};

/// `bool`, written and read as `true` or `false`, with white space around it.
template <>
struct ValueText<bool>
{
    /// Writes `true` or `false` onto `stream`.
    static void write(std::ostream& stream, bool value) { stream << (value ? "true" : "false"); }

    /// Sets `value` from `true` or `false`; false, with `value` unchanged, for any other text.
    static bool read(std::string_view text, bool& value)
    {
        const std::string_view word = trimmedText(text);
        if (word != "true" && word != "false")
            return false;
        value = word == "true";
        return true;
    }
};

/// Text types, written and read verbatim: every text is accepted, white space included.
/// @tparam Text String or std::string.
template <class Text>
struct ValueText<Text, std::enable_if_t<std::is_same_v<Text, String> || std::is_same_v<Text, std::string>>>
{
    /// Writes `value` onto `stream`.
    static void write(std::ostream& stream, const Text& value)
    {
        stream.write(value.data(), static_cast<std::streamsize>(value.size()));
    }

    /// Sets `value` to `text`; always true.
    static bool read(std::string_view text, Text& value)
    {
        value.assign(text.data(), text.size());
        return true;
    }
};

/// The text form of `value`, as ValueText<T>::write gives it.
/// @throws std::bad_alloc when the text's memory runs out (never a text cut short).
template <class T>
String toText(const T& value)
{
    TextOutputStream stream;
    // A stream would keep the failure of its buffer's growth to itself, as a bad state.
    stream.exceptions(std::ios_base::badbit);
    ValueText<T>::write(stream, value);
    return stream.str();
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
