/*
 * Wraps one JSON object and hands out its fields once their presence and kind are checked. The
 * public readers go through find, which gives null for a missing field, or required, which refuses
 * it. Results are views of or pointers into the document's JSON, so that must outlive both the
 * reader and what it returned.
 */
#include <oskan/data_flow/documents/ObjectReader.h>

#include <algorithm>

namespace Oskan {
namespace DataFlow {
namespace detail {

ObjectReader::ObjectReader(const Json& value, const DocumentPlace& place, std::string_view field, std::string_view what)
    : object_(value), place_(place), what_(what)
{
    if (!value.is_object())
        place.refuse(field, {what, " must be a JSON object"});
}

void ObjectReader::refuseOtherFields(std::initializer_list<const char*> fields) const
{
    for (const auto& item : object_.items())
    {
        const String& key = item.key();
        // Compares the characters, since key is a String, not the addresses of the names.
        const bool known =
            std::any_of(fields.begin(), fields.end(), [&key](const char* field) { return key == field; });
        if (!known)
            place_.refuse(key, {"is no field of ", what_});
    }
}

std::string_view ObjectReader::text(const char* field) const
{
    const Json& value = required(field);
    if (!value.is_string())
        refuseKind(field, "a text");
    return value.get_ref<const String&>();
}

std::optional<std::string_view> ObjectReader::optionalText(const char* field) const
{
    const Json* value = find(field);
    // A JSON null counts as missing here, whereas optionalNumber and optionalObject refuse it.
    if (value == nullptr || value->is_null())
        return std::nullopt;
    return text(field);
}

std::optional<std::uint64_t> ObjectReader::optionalNumber(const char* field, std::uint64_t greatest) const
{
    const Json* value = find(field);
    if (value == nullptr)
        return std::nullopt;
    // The kind is tested before the value is read. With a greatest of 10, the values -1, 2.5, "3"
    // and 11 are all refused, and 0 and 10 pass.
    if (!value->is_number_unsigned() || value->get<std::uint64_t>() > greatest)
    {
        // Room for the 20 digits of the largest 64-bit number.
        char digits[24];
        place_.refuse(field, {"must be a whole number from 0 to ", decimalText(greatest, digits)});
    }
    return value->get<std::uint64_t>();
}

const Json& ObjectReader::array(const char* field) const
{
    const Json& value = required(field);
    if (!value.is_array())
        refuseKind(field, "an array");
    return value;
}

const Json* ObjectReader::optionalObject(const char* field) const
{
    const Json* value = find(field);
    // A missing field passes as null; one that is present must be an object.
    if (value != nullptr && !value->is_object())
        refuseKind(field, "an object");
    return value;
}

const Json* ObjectReader::find(const char* field) const
{
    const auto found = object_.find(field);
    return found == object_.end() ? nullptr : &*found;
}

const Json& ObjectReader::required(const char* field) const
{
    const Json* value = find(field);
    if (value == nullptr)
        place_.refuse(field, {"is missing"});
    return *value;
}

void ObjectReader::refuseKind(const char* field, std::string_view kind) const
{
    place_.refuse(field, {"must be ", kind});
}

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
