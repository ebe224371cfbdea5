#pragma once

#include <oskan/data_flow/documents/DocumentJson.h>

#include <oskan/core/OskanAllocator.h>

#include <functional>
#include <set>
#include <string_view>
#include <vector>

namespace Oskan {
namespace DataFlow {
namespace detail {

// Parses the text of a graph document as JSON, refusing (with DocumentException) what is no JSON,
// an object with a field named twice (JSON leaves its meaning open) and values nested deeper than
// any document needs.
class JsonParser
{
public:
    // Deeper nesting than this is refused; a document needs 3 levels below the top.
    static constexpr int kDeepestLevel = 16;

    static Json parse(std::string_view text);

private:
    using KeySet = std::set<String, std::less<>, OskanAllocator<String>>;
    using KeyStack = std::vector<KeySet, OskanAllocator<KeySet>>;

    // Follows the parser's events: one set of the keys seen so far per open object.
    bool onEvent(int depth, nlohmann::detail::parse_event_t event, const Json& parsed);

    KeyStack openObjects_;
};

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
