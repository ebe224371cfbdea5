#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/ListGrowth.h>
#include <oskan/data_flow/kit/Enumerators.h>
#include <oskan/data_flow/kit/ParameterInputConnector.h>
#include <oskan/data_flow/kit/RefusingParameter.h>
#include <oskan/data_flow/kit/ValueCheck.h>
#include <oskan/data_flow/kit/ValueText.h>
#include <oskan/data_flow/parameters/ParameterBase.h>

#include <oskan/core/Allocation.h>
#include <oskan/core/Check.h>
#include <oskan/core/ExceptionContext.h>
#include <oskan/core/OskanAllocator.h>
#include <oskan/core/OskanDeleter.h>
#include <oskan/core/ParameterException.h>

#include <boost/shared_ptr.hpp>

#include <istream>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Oskan {
namespace DataFlow {
namespace Kit {

/// A node parameter that holds one value of type `T`, with every operation of ParameterBase
/// done, and a check that refuses values with a reason.
///
/// A node holds it as a member and registers it (Node::registerParameter). Its text form is
/// ValueText<T>'s: numbers as the shortest text that reads back exactly, `true`/`false`, text
/// verbatim. Every change of the value, whether through set(), read(), assign() or an input
/// made by createInputConnector(), goes through the check and raises both dirty flags when the
/// value differs from the one held; a refused value leaves everything as it was and records
/// the reason, which refusal() gives:
/// <!-- snippet: value-parameter -->
/// @code
/// Kit::ValueParameter<double> sigma("sigma", "blur radius in pixels", 2.0, Kit::greaterThan(0.0));
/// std::istringstream text("0");
/// if (!sigma.read(text))
///     std::cerr << sigma.refusal() << "\n"; // sigma must be greater than 0
/// @endcode
/// `T` must be copyable and compared with `==`; a floating-point parameter counts NaN as one
/// value, equal to itself. An enumeration accepts only the enumerators listed in
/// Enumerators<T> (a ChoiceParameter names its values instead). A class derived from this one
/// overrides duplicate(), which refuses to copy it otherwise. Like every parameter, it is used by
/// one thread at a time: its inputs change it on the thread that processes its node, so the host
/// reads and changes it while no run is under way.
///
/// The inputs made by createInputConnector() belong to the parameter and die with it, while the
/// node keeps them in its list of inputs: a parameter destroyed before its node leaves the node
/// an input that no longer exists. A node therefore holds its parameters as members (destroyed
/// with it), or the host destroys the node first.
/// @tparam T the value type.
template <class T>
class ValueParameter : public RefusingParameter
{
public:
    /// The type of the value.
    using ValueType = T;

    /// A parameter named `name` that holds `value`; `check` decides which values it accepts
    /// from then on. Both dirty flags are set.
    /// @throws ParameterException with the reason when `check` refuses `value`; its context()
    /// is "parameter " and the name.
    ValueParameter(const String& name, const String& description, T value, ValueCheck<T> check = ValueCheck<T>())
        : ValueParameter(name, description, std::move(value), std::move(check), ValuesNamedByTheCheck())
    {
        static_assert(!std::is_enum_v<T> || detail::ListsEnumerators<T>::value,
                      "list the enumerators that the parameter accepts in Kit::Enumerators<T>, or use ChoiceParameter");
    }

    /// Destroys the inputs made by createInputConnector() (unlinking them from their outputs).
    ~ValueParameter() override
    {
        for (ParameterInputConnector<T>* connector : aConnectors_)
            OSKAN_DELETE(connector);
    }

    /// The value held.
    const T& value() const { return value_; }

    /// Sets the value, unless the check refuses it; a change raises both dirty flags.
    /// @return true when the value was accepted (changed or not); false when it was refused,
    /// with the reason in refusal() and the value unchanged.
    bool set(const T& value)
    {
        String reason = reasonToRefuse(value);
        if (!reason.empty())
        {
            refusal_ = std::move(reason);
            return false;
        }
        if (!sameValue(value, value_))
        {
            value_ = value;
            bDirty_ = true;
            bDirtyLumivex_ = true;
        }
        refusal_.clear();
        return true;
    }

    /// Why `value` would be refused, as a sentence that starts with the parameter's name
    /// ("sigma must be greater than 0"); empty when it would be accepted. Changes nothing.
    String reasonToRefuse(const T& value) const
    {
        const String phrase = isNamed(value) ? check_(value) : enumeratorsPhrase();
        return phrase.empty() ? phrase : name() + " " + phrase;
    }

    /// Why the last set(), read() or assign() was refused; empty when the last one was accepted.
    const String& refusal() const override { return refusal_; }

    /// A new parameter of the same name, description, value, check and dirty flags, made with
    /// the core allocation and owned by the pointer returned, which releases it there. The copy
    /// has no inputs of its own and no refusal.
    /// @throws InternalException when called on an object of a derived class that does not
    /// override it.
    boost::shared_ptr<ParameterBase> duplicate() const override
    {
        OSKAN_CHECK(typeid(*this) == typeid(ValueParameter));
        // Should the count record fail, the pointer's constructor releases the copy.
        ValueParameter* copy = OSKAN_NEW ValueParameter(*this);
        return Pointer(copy, OskanDeleter<ParameterBase>(), OskanAllocator<ValueParameter>());
    }

    /// Takes over the value of `source`, through set().
    /// @return false when `source` is of another class (the refusal names it) or its value is
    /// refused.
    bool assign(const ParameterBase& source) override
    {
        if (typeid(source) != typeid(*this))
        {
            const String other = source.name();
            refusal_ = name() + " cannot take the value of " + other + ", a parameter of another class";
            return false;
        }
        return set(static_cast<const ValueParameter&>(source).value_);
    }

    /// A new ParameterInputConnector of `node` for this parameter, named after it. The
    /// parameter owns it (allocated in the core allocation) and destroys it with itself, so a
    /// parameter that is a member of its node takes its inputs with it; one destroyed before its
    /// node leaves the node's list of inputs naming a destroyed input.
    InputConnector* createInputConnector(Node* node) override
    {
        reserveForAppend(aConnectors_, 1);
        ParameterInputConnector<T>* connector = OSKAN_NEW ParameterInputConnector<T>(*this, node);
        aConnectors_.push_back(connector);
        return connector;
    }

    /// Writes the value in its text form.
    void write(std::ostream& stream) const override { ValueText<T>::write(stream, value_); }

    /// Reads the rest of `stream` as the text form of a value and sets it through set().
    /// @return false when the text is no value of type `T` (the refusal quotes it:
    /// `sigma cannot be read from "abc"`) or the value is refused; the value is unchanged then.
    bool read(std::istream& stream) override
    {
        const String text = detail::remainingText(stream);
        T parsed(value_);
        if (!ValueText<T>::read(text, parsed))
        {
            refusal_ = name() + " cannot be read from \"" + text + "\"";
            return false;
        }
        return set(parsed);
    }

    /// True when `other` is of the same class and holds an equal value.
    bool equals(const ParameterBase& other) const override
    {
        return typeid(other) == typeid(*this) && sameValue(static_cast<const ValueParameter&>(other).value_, value_);
    }

protected:
    /// Marks the constructor of a derived class whose check names the values it accepts itself
    /// (ChoiceParameter): an enumeration needs no listed enumerators then.
    struct ValuesNamedByTheCheck
    {};

    /// As the public constructor, for a derived class whose check names its values.
    ValueParameter(const String& name, const String& description, T value, ValueCheck<T> check, ValuesNamedByTheCheck)
        : RefusingParameter(name, description), value_(std::move(value)), check_(std::move(check))
    {
        const String reason = reasonToRefuse(value_);
        if (!reason.empty())
        {
            const std::string context = ExceptionContext::of([&name] { return "parameter " + std::string(name); });
            throw ParameterException(__FILE__, __LINE__, reason.c_str(), context.c_str());
        }
    }

    /// Copies name, description, dirty flags, value and check; for duplicate().
    ValueParameter(const ValueParameter& other)
        : RefusingParameter(other), value_(other.value_), check_(other.check_), refusal_(), aConnectors_()
    {}

    /// Records `reason` as the refusal(); for a derived class whose own read() refuses a text.
    void refuse(String reason) { refusal_ = std::move(reason); }

private:
    using Pointer = boost::shared_ptr<ParameterBase>;

    // Equal values; NaN is one value, so that holding it is no change and a copy equals it.
    static bool sameValue(const T& a, const T& b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return a == b || (a != a && b != b);
        else
            return a == b;
    }

    // False for a value of an enumeration with listed enumerators that is none of them.
    static bool isNamed(const T& value)
    {
        if constexpr (std::is_enum_v<T> && detail::ListsEnumerators<T>::value)
            return detail::listedEnumeratorOf<T>(static_cast<std::underlying_type_t<T>>(value)) != nullptr;
        else
            return true;
    }

    // "must be one of 0, 1": the reason for a value that no listed enumerator has.
    static String enumeratorsPhrase()
    {
        String phrase = "must be one of ";
        if constexpr (std::is_enum_v<T> && detail::ListsEnumerators<T>::value)
        {
            for (const T& enumerator : Enumerators<T>::values)
            {
                const char* const separator = &enumerator == &Enumerators<T>::values[0] ? "" : ", ";
                phrase += separator + toText(enumerator);
            }
        }
        return phrase;
    }

    using ConnectorList = std::vector<ParameterInputConnector<T>*, OskanAllocator<ParameterInputConnector<T>*>>;

    T value_;
    ValueCheck<T> check_;
    String refusal_;
    ConnectorList aConnectors_;
};

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
