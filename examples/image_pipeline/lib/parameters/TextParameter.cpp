/*
 * Writes a text value as it stands and reads it back whole, white space included.
 */
#include "parameters/TextParameter.h"

#include <istream>
#include <iterator>
#include <ostream>

namespace ImagePipeline {

TextParameter::TextParameter(const Oskan::DataFlow::String& name, const Oskan::DataFlow::String& description,
                             const Oskan::DataFlow::String& value)
    : ValueParameter(name, description, value)
{
}

void TextParameter::write(std::ostream& stream) const
{
    stream << value();
}

bool TextParameter::read(std::istream& stream)
{
    // Stream buffer iterators skip nothing, whereas >> would stop at the first space; an empty
    // stream gives an empty text.
    return set(Oskan::DataFlow::String{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()});
}

} // namespace ImagePipeline
