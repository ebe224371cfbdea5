#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/connectors/InputConnector.h>

#include <oskan/core/Check.h>

#include <typeinfo>
#include <utility>

namespace Oskan {
namespace DataFlow {
namespace Kit {

/// An input that reads values of type `T` from the output it is linked to.
///
/// The value read belongs to the producer's output (see TypedOutputConnector); the input only
/// looks at it. It is valid while the producer's output keeps offering it: during the node's
/// work, and after it until the producer is flushed.
/// @tparam T the value type.
template <class T>
class TypedInputConnector : public InputConnector
{
public:
    /// The type of the values read.
    using ValueType = T;

    /// An unconnected input named `name` of `node`; it does not add itself to the node.
    TypedInputConnector(String name, Node* node) : InputConnector(std::move(name), node) {}

    /// `typeid(T)`: this input links only to an output that carries `T` as well.
    const std::type_info& dataType() const override { return typeid(T); }

    /// The producer's value, or null when the input is unconnected or its producer offers none.
    const T* valueOrNull() const
    {
        const OutputConnector* producer = connectedOutput();
        return producer == nullptr ? nullptr : static_cast<const T*>(producer->data());
    }

    /// The producer's value.
    /// @throws InternalException "dataAvailable()" when the input is unconnected or its
    /// producer offers no value.
    const T& value() const
    {
        OSKAN_CHECK(dataAvailable());
        return *valueOrNull();
    }

    /// Does nothing; a derived input may act before the node's work.
    void preProcess() override {}
    /// Does nothing; a derived input may act after the node's work.
    void postProcess() override {}
    /// Does nothing: the value belongs to the producer's output, which releases it.
    void flush() override {}
};

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
