#pragma once

#include <oskan/data_flow/documents/DocumentJson.h>
#include <oskan/data_flow/documents/DocumentPlace.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace Oskan {
namespace DataFlow {
namespace detail {

// Reads the fields of one object of a graph document, refusing (with the place and the field) a
// value that is no object, a field it does not know, a missing field and a field of the wrong kind.
class ObjectReader
{
public:
    // `value` is what the field `field` of the place holds (an empty field: the place itself), a
    // `what` ("a node").
    ObjectReader(const Json& value, const DocumentPlace& place, std::string_view field, std::string_view what);

    // Refuses a field that is none of `fields`.
    void refuseOtherFields(std::initializer_list<const char*> fields) const;

    // The object's place, with the id given; refusals name it from now on.
    void nameAs(std::string_view id) { place_ = place_.withId(id); }
    const DocumentPlace& place() const { return place_; }

    // A text field that must be there.
    std::string_view text(const char* field) const;
    // A text field that may be missing or null.
    std::optional<std::string_view> optionalText(const char* field) const;
    // A whole number from 0 to `greatest` that may be missing.
    std::optional<std::uint64_t> optionalNumber(const char* field, std::uint64_t greatest) const;
    // An array field that must be there.
    const Json& array(const char* field) const;
    // An object field that may be missing; null then.
    const Json* optionalObject(const char* field) const;

private:
    const Json* find(const char* field) const;
    const Json& required(const char* field) const;
    [[noreturn]] void refuseKind(const char* field, std::string_view kind) const;

    const Json& object_;
    DocumentPlace place_;
    std::string_view what_;
};

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
