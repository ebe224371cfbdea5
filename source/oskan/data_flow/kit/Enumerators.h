#pragma once

#include <oskan/core/LanguageStandard.h>

#include <type_traits>

namespace Oskan {
namespace DataFlow {
namespace Kit {

/// The enumerators of the enumeration `T` that a ValueParameter<T> accepts; it accepts no other
/// value, and reads no number that is not one of theirs. The general template lists none; a
/// host lists an enumeration's enumerators by specialising it with a static array `values`:
/// <!-- snippet: enumerators -->
/// @code
/// enum class Level
/// {
///     low,
///     high
/// };
/// template <>
/// struct Oskan::DataFlow::Kit::Enumerators<Level>
/// {
///     static constexpr Level values[] = {Level::low, Level::high};
/// };
/// @endcode
/// A ChoiceParameter names its values itself and needs no listing.
/// @tparam T the enumeration.
template <class T>
struct Enumerators
{};

namespace detail {
template <class T, class = void>
struct ListsEnumerators : std::false_type
{};
template <class T>
struct ListsEnumerators<T, std::void_t<decltype(Enumerators<T>::values)>> : std::true_type
{};

// The listed enumerator of `T` whose number is `number`; null when none is, or none are listed.
// The number is compared as a number, so that no value of `T` is made from a number that names
// no enumerator (for an enumeration without a fixed underlying type that has no defined result).
template <class T>
const T* listedEnumeratorOf(std::underlying_type_t<T> number)
{
    if constexpr (ListsEnumerators<T>::value)
    {
        for (const T& enumerator : Enumerators<T>::values)
        {
            if (static_cast<std::underlying_type_t<T>>(enumerator) == number)
                return &enumerator;
        }
    }
    return nullptr;
}
} // namespace detail

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
