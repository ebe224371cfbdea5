/*
 * Builds the text of a refusal and throws it as a DocumentException. The place, the field and the
 * reason are joined in that order into one String, and positions are turned into digits on the
 * way.
 */
#include <oskan/data_flow/documents/DocumentPlace.h>

#include <oskan/data_flow/String.h>
#include <oskan/data_flow/documents/DocumentException.h>

#include <oskan/core/AllocationSite.h>

#include <charconv>

namespace Oskan {
namespace DataFlow {
namespace detail {

void appendAll(String& text, std::initializer_list<std::string_view> pieces)
{
    for (std::string_view piece : pieces)
        OSKAN_ALLOCATING(text.append(piece.data(), piece.size()));
}

// The view points into the caller's digits array, which must outlive it. 24 characters are enough
// for the 20 digits of the greatest 64-bit number; no terminating zero is written.
std::string_view decimalText(std::size_t number, char (&digits)[24])
{
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    return std::string_view(digits, static_cast<std::size_t>(end.ptr - digits));
}

// A node at position 3 without an id gives: node 3, field "id": must not be empty. The document
// itself adds no place, so with an empty field only the reason remains.
void DocumentPlace::refuse(std::string_view field, std::initializer_list<std::string_view> reason) const
{
    char digits[24];
    const std::string_view position = decimalText(position_, digits);
    String text;
    if (kind_ == Kind::node && !id_.empty())
        appendAll(text, {"node \"", id_, "\""});
    else if (kind_ != Kind::document)
        appendAll(text, {kind_ == Kind::node ? "node " : "link ", position});
    if (!field.empty())
        appendAll(text, {text.empty() ? "" : ", ", "field \"", field, "\""});
    if (!text.empty())
        appendAll(text, {": "});
    appendAll(text, reason);
    throw DocumentException(__FILE__, __LINE__, text.c_str());
}

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
