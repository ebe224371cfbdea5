#pragma once

#include <oskan/data_flow/String.h>

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace Oskan {
namespace DataFlow {
namespace detail {

// A place in a graph document that a refusal names: the document itself, a node (by its id, or
// by its position while its id is not known) or a link (by its position, counted from 1).
class DocumentPlace
{
public:
    static DocumentPlace document() { return DocumentPlace(Kind::document, std::string_view(), 0); }
    static DocumentPlace node(std::size_t position, std::string_view id)
    {
        return DocumentPlace(Kind::node, id, position);
    }
    static DocumentPlace link(std::size_t position) { return DocumentPlace(Kind::link, std::string_view(), position); }

    // The same place with its id known.
    DocumentPlace withId(std::string_view id) const { return DocumentPlace(kind_, id, position_); }

    // Throws DocumentException with `place, field "<field>": <reason>`, the reason made of the
    // pieces one after another; with an empty field, `place: <reason>`.
    [[noreturn]] void refuse(std::string_view field, std::initializer_list<std::string_view> reason) const;

private:
    enum class Kind
    {
        document,
        node,
        link
    };

    DocumentPlace(Kind kind, std::string_view id, std::size_t position) : kind_(kind), id_(id), position_(position) {}

    Kind kind_;
    std::string_view id_;
    std::size_t position_;
};

// Appends the pieces to `text`, one after another.
void appendAll(String& text, std::initializer_list<std::string_view> pieces);

// The decimal text of `number`, written into `digits`.
std::string_view decimalText(std::size_t number, char (&digits)[24]);

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
