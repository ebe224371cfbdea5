#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/kit/ValueParameter.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/Check.h>
#include <oskan/core/OskanAllocator.h>
#include <oskan/core/OskanDeleter.h>

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <initializer_list>
#include <istream>
#include <ostream>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Oskan {
namespace DataFlow {
namespace Kit {

/// A ValueParameter that holds one of a list of named values, such as the enumerators of an
/// enumeration; its text form is the value's name.
///
/// A value that is not in the list is refused, and so is a name that is not; the reason lists
/// the names ("mode must be one of fast, exact"):
/// <!-- snippet: choice-parameter -->
/// @code
/// enum class Mode
/// {
///     fast,
///     exact
/// };
/// Kit::ChoiceParameter<Mode> mode("mode", "how to blur", Mode::fast, {{Mode::fast, "fast"}, {Mode::exact, "exact"}});
/// @endcode
/// @tparam T the value type, compared with `==`.
template <class T>
class ChoiceParameter : public ValueParameter<T>
{
public:
    /// One value of the list and its name.
    using Choice = std::pair<T, const char*>;

    /// A parameter named `name` that holds `value`, one of `choices`.
    /// @throws ParameterException with the reason when `value` is not one of `choices`.
    ChoiceParameter(const String& name, const String& description, T value, std::initializer_list<Choice> choices)
        : ValueParameter<T>(name, description, std::move(value), checkOf(namedValues(choices)),
                            typename ValueParameter<T>::ValuesNamedByTheCheck()),
          choices_(namedValues(choices))
    {}

    /// A new parameter of the same name, description, value, choices and dirty flags, made with
    /// the core allocation and owned by the pointer returned; as ValueParameter::duplicate.
    boost::shared_ptr<ParameterBase> duplicate() const override
    {
        OSKAN_CHECK(typeid(*this) == typeid(ChoiceParameter));
        // Should the count record fail, the pointer's constructor releases the copy.
        ChoiceParameter* copy = OSKAN_NEW ChoiceParameter(*this);
        return Pointer(copy, OskanDeleter<ParameterBase>(), OskanAllocator<ChoiceParameter>());
    }

    /// Writes the name of the value held.
    void write(std::ostream& stream) const override
    {
        ValueText<String>::write(stream, nameOf(choices_, this->value()));
    }

    /// Reads the rest of `stream` as a name of the list (white space around it allowed) and sets
    /// its value.
    /// @return false, with the value unchanged and the names listed in the refusal, for a text
    /// that is no name of the list.
    bool read(std::istream& stream) override
    {
        const String text = detail::remainingText(stream);
        const std::string_view name = trimmedText(text);
        for (const NamedValue& choice : choices_)
        {
            if (choice.second == name)
                return this->set(choice.first);
        }
        this->refuse(this->name() + " " + listOf(choices_));
        return false;
    }

private:
    using NamedValue = std::pair<T, String>;
    using NamedValues = std::vector<NamedValue, OskanAllocator<NamedValue>>;
    using Pointer = boost::shared_ptr<ParameterBase>;

    ChoiceParameter(const ChoiceParameter& other) : ValueParameter<T>(other), choices_(other.choices_) {}

    static NamedValues namedValues(std::initializer_list<Choice> choices)
    {
        NamedValues values;
        values.reserve(choices.size());
        for (const Choice& choice : choices)
            values.emplace_back(choice.first, String(choice.second));
        return values;
    }

    // "must be one of a, b, c": the reason for a value or a text that is none of the list.
    static String listOf(const NamedValues& values)
    {
        String list = "must be one of ";
        for (const NamedValue& value : values)
            list += (&value == &values.front() ? "" : ", ") + value.second;
        return list;
    }

    // The entry of `values` for `value`, or null.
    static const NamedValue* find(const NamedValues& values, const T& value)
    {
        const auto found = std::find_if(values.begin(), values.end(),
                                        [&value](const NamedValue& named) { return named.first == value; });
        return found == values.end() ? nullptr : &*found;
    }

    // The check refuses every value but those of the list, so the value held is always found.
    static const String& nameOf(const NamedValues& values, const T& value)
    {
        const NamedValue* named = find(values, value);
        OSKAN_CHECK(named != nullptr);
        return named->second;
    }

    static ValueCheck<T> checkOf(const NamedValues& values)
    {
        return [values](const T& value) { return find(values, value) != nullptr ? String() : listOf(values); };
    }

    NamedValues choices_;
};

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
