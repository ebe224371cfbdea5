#pragma once

#include <oskan/core/LanguageStandard.h>

#include <oskan/data_flow/connectors/OutputConnector.h>

#include <oskan/core/Check.h>

#include <optional>
#include <typeinfo>
#include <utility>

namespace Oskan {
namespace DataFlow {
namespace Kit {

/// An output that carries values of type `T`.
///
/// Ownership: a value handed to publish() belongs to the connector, which keeps it until the
/// next publish(), the next flush() without the keep-cache flag, or its own destruction. A
/// value bound from outside (bind(), setBoundData()) stays the caller's: the connector never
/// releases it, and offers it again after each flush() that released a published value.
///
/// Holding data is what tells the controller that the producing node has done its work, so a
/// node publishes at the end of its work and the controller's flushGraph() lets it run again.
/// @tparam T the value type; it must be move-constructible.
template <class T>
class TypedOutputConnector : public OutputConnector
{
public:
    /// The type of the values carried.
    using ValueType = T;

    /// An output named `name` of `node`, without data; it does not add itself to the node.
    TypedOutputConnector(String name, Node* node) : OutputConnector(std::move(name), node) {}
    TypedOutputConnector(const TypedOutputConnector&) = delete;
    TypedOutputConnector& operator=(const TypedOutputConnector&) = delete;

    /// `typeid(T)`: an input links to this output only when it carries `T` as well.
    const std::type_info& dataType() const override { return typeid(T); }

    /// Keeps `value`, releasing the value published before, and offers it to the linked input.
    /// Should keeping it fail (a move of `T` that throws), the value published before is released
    /// all the same and the connector offers the bound value, or nothing.
    /// @return the kept value, which the node may still change until its work ends.
    T& publish(T value)
    {
        // Never offered while it is being replaced: the old value is released before the new one
        // is in place.
        setDataPtr(pBoundValue_);
        published_.emplace(std::move(value));
        setDataPtr(&*published_);
        return *published_;
    }

    /// Offers the caller's `value`; it must stay alive while the connector offers it. Equal to
    /// `setBoundData(&value)`.
    void bind(const T& value) { setBoundData(&value); }

    /// Binds `data` (a `const T*`, or null) from outside and releases a published value: the
    /// bound data is offered from now on, also after later flushes. The connector stays bound.
    void setBoundData(const void* data) override
    {
        pBoundValue_ = static_cast<const T*>(data);
        OutputConnector::setBoundData(data);
        published_.reset();
    }

    /// True while the connector keeps a value handed to publish().
    bool holdsPublishedValue() const { return published_.has_value(); }

    /// The value offered, or null when the connector offers none.
    const T* valueOrNull() const { return static_cast<const T*>(data()); }

    /// The value offered.
    /// @throws InternalException "hasData()" when the connector offers none.
    const T& value() const
    {
        OSKAN_CHECK(hasData());
        return *valueOrNull();
    }

    /// Unless the keep-cache flag is set: releases the published value and offers the bound
    /// data again (nothing, when none was bound), so that the next run recomputes the value.
    /// With the flag set, it keeps everything as it is.
    void flush() override
    {
        if (keepsCache())
            return;
        setDataPtr(pBoundValue_);
        published_.reset();
    }

private:
    std::optional<T> published_;
    const T* pBoundValue_ = nullptr;
};

} // namespace Kit
} // namespace DataFlow
} // namespace Oskan
