#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/kit/ValueCheck.h>
#include <oskan/data_flow/kit/ValueText.h>

namespace Oskan {
namespace DataFlow {
namespace Kit {

/// Accepts a value greater than `bound`; the reason is "must be greater than <bound>".
template <class T>
ValueCheck<T> greaterThan(T bound)
{
    return [bound](const T& value) { return value > bound ? String() : "must be greater than " + toText(bound); };
}

/// Accepts a value of at least `bound`; the reason is "must be at least <bound>".
template <class T>
ValueCheck<T> atLeast(T bound)
{
    return [bound](const T& value) { return value >= bound ? String() : "must be at least " + toText(bound); };
}

/// Accepts a value less than `bound`; the reason is "must be less than <bound>".
template <class T>
ValueCheck<T> lessThan(T bound)
{
    return [bound](const T& value) { return value < bound ? String() : "must be less than " + toText(bound); };
}

/// Accepts a value of at most `bound`; the reason is "must be at most <bound>".
template <class T>
ValueCheck<T> atMost(T bound)
{
    return [bound](const T& value) { return value <= bound ? String() : "must be at most " + toText(bound); };
}

/// Accepts a value from `low` to `high`, both included; the reason is
/// "must be between <low> and <high>".
template <class T>
ValueCheck<T> between(T low, T high)
{
    return [low, high](const T& value) {
        return value >= low && value <= high ? String() : "must be between " + toText(low) + " and " + toText(high);
    };
}

/// Accepts a text that is not empty; the reason is "must not be empty".
/// @tparam Text String, std::string or any type with `empty()`.
template <class Text>
ValueCheck<Text> notEmpty()
{
    return [](const Text& value) { return value.empty() ? "must not be empty" : ""; };
}

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
