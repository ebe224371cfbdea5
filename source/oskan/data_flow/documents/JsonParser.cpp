/*
 * Parses text into a JSON value and turns syntax errors into DocumentExceptions. The library calls
 * onEvent() while it parses, which adds two rules of its own: a limit on nesting and no repeated
 * field within an object. Either one stops the parsing at once by throwing.
 */
#include <oskan/data_flow/documents/JsonParser.h>

#include <oskan/data_flow/documents/DocumentPlace.h>

#include <oskan/core/AllocationSite.h>

#include <cstring>

namespace Oskan {
namespace DataFlow {
namespace detail {

namespace {

using Event = nlohmann::detail::parse_event_t;

// The parser's message without its "[json.exception.parse_error.101] " tag.
std::string_view withoutTag(const char* message)
{
    const char* end = std::strchr(message, ']');
    // Also skips the blank after the bracket, so the text starts at the first word of the message.
    // A message that does not begin with a bracket is kept whole.
    return end != nullptr && message[0] == '[' ? std::string_view(end + 1 + (end[1] == ' ' ? 1 : 0)) : message;
}

} // namespace

Json JsonParser::parse(std::string_view text)
{
    JsonParser parser;
    const Json::parser_callback_t follow = [&parser](int depth, Event event, Json& parsed) {
        return parser.onEvent(depth, event, parsed);
    };
    try
    {
        // A refusal thrown by onEvent() is no Json::exception, so it passes the handler below
        // unchanged.
        return Json::parse(text.begin(), text.end(), follow);
    }
    // A syntax error, or a number too great for any of JSON's number types.
    catch (const Json::exception& error)
    {
        DocumentPlace::document().refuse("", {"not valid JSON: ", withoutTag(error.what())});
    }
}

bool JsonParser::onEvent(int depth, Event event, const Json& parsed)
{
    // The outermost value starts at depth 0, so one that starts at depth kDeepestLevel would be
    // one level too many.
    if ((event == Event::object_start || event == Event::array_start) && depth >= kDeepestLevel)
    {
        char digits[24];
        DocumentPlace::document().refuse("", {"not a graph document: values are nested more than ",
                                              decimalText(kDeepestLevel, digits), " levels deep"});
    }
    // Each open object has its own set of field names. Arrays add none, so the last set belongs to
    // the innermost open object, and equal names in different objects do not clash.
    if (event == Event::object_start)
        OSKAN_ALLOCATING(openObjects_.emplace_back());
    else if (event == Event::object_end)
        openObjects_.pop_back();
    else if (event == Event::key &&
             !OSKAN_ALLOCATING(openObjects_.back().insert(parsed.get_ref<const String&>())).second)
        DocumentPlace::document().refuse("", {"not valid JSON for a graph document: the field \"",
                                              parsed.get_ref<const String&>(), "\" appears twice in one object"});
    return true;
}

} // namespace detail
} // namespace DataFlow
} // namespace Oskan
