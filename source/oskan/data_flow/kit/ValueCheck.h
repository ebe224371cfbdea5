#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/String.h>

#include <oskan/core/Allocation.h>

#include <string_view>
#include <type_traits>
#include <utility>

namespace Oskan {
namespace DataFlow {
namespace Kit {

template <class T>
class ValueCheck;

namespace detail {
template <class Test>
struct IsValueCheck : std::false_type
{};
template <class T>
struct IsValueCheck<ValueCheck<T>> : std::true_type
{};
} // namespace detail

/// A test that a value of type `T` must pass to be accepted, with the reason when it fails.
///
/// It holds a copy of any callable that takes a `const T&` and returns the reason as a phrase
/// that follows the parameter's name ("must be greater than 0"), or an empty text when the
/// value passes. The result may be anything a std::string_view is made from (String,
/// std::string, a string literal). The copy lives in the core allocation. A default ValueCheck
/// accepts every value. ValueChecks.h makes the common ones.
/// <!-- snippet: value-check -->
/// @code
/// Kit::ValueCheck<int> even([](const int& n) { return n % 2 == 0 ? "" : "must be even"; });
/// @endcode
/// @tparam T the value type.
template <class T>
class ValueCheck
{
public:
    /// A check that accepts every value.
    ValueCheck() noexcept = default;

    /// A check that asks a copy of `test`. A check of another value type is no test here, so
    /// that a value is never converted (and perhaps truncated) before it is tested.
    template <class Test, class = std::enable_if_t<!detail::IsValueCheck<std::decay_t<Test>>::value &&
                                                   std::is_invocable_v<const std::decay_t<Test>&, const T&>>>
    ValueCheck(Test&& test) : pTest_(OSKAN_NEW Callable<std::decay_t<Test>>(std::forward<Test>(test)))
    {}

    /// A check that asks a copy of the test of `other`.
    ValueCheck(const ValueCheck& other) : pTest_(other.pTest_ == nullptr ? nullptr : other.pTest_->copy()) {}

    /// Takes over the test of `other`, which then accepts every value.
    ValueCheck(ValueCheck&& other) noexcept : pTest_(std::exchange(other.pTest_, nullptr)) {}

    /// Replaces the test with (a copy of) the test of `other`.
    ValueCheck& operator=(ValueCheck other) noexcept
    {
        std::swap(pTest_, other.pTest_);
        return *this;
    }

    /// Releases the copy of the test.
    ~ValueCheck() { OSKAN_DELETE(pTest_); }

    /// What is wrong with `value`, as a phrase; empty when the value passes.
    String operator()(const T& value) const { return pTest_ == nullptr ? String() : pTest_->reason(value); }

private:
    struct Test
    {
        virtual ~Test() = default;
        virtual Test* copy() const = 0;
        virtual String reason(const T& value) const = 0;
    };

    template <class Function>
    struct Callable final : Test
    {
        template <class F>
        explicit Callable(F&& f) : function(std::forward<F>(f))
        {}

        Test* copy() const override { return OSKAN_NEW Callable(function); }

        // The result is read while it lives: it may be a temporary text.
        String reason(const T& value) const override { return copied(function(value)); }

        static String copied(std::string_view text) { return String(text.data(), text.size()); }

        Function function;
    };

    Test* pTest_ = nullptr;
};

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
