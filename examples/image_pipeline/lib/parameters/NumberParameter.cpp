/*
 * Converts a number with a range to and from stream text, for int and double.
 */
#include "parameters/NumberParameter.h"

#include <istream>
#include <ostream>

namespace ImagePipeline {

template <class T>
NumberParameter<T>::NumberParameter(const Oskan::DataFlow::String& name, const Oskan::DataFlow::String& description,
                                    T value, T minimum, T maximum)
    : ValueParameter<NumberParameter<T>, T>(name, description, value), minimum_(minimum), maximum_(maximum)
{
}

template <class T>
void NumberParameter<T>::write(std::ostream& stream) const
{
    stream << this->value();
}

// [guide:read]
template <class T>
bool NumberParameter<T>::read(std::istream& stream)
{
    T value{};
    if (!(stream >> value))
        return false;
    // Skips white space so that eof tells whether anything else follows: for an int, "12 " passes,
    // while "12.5" fails because ".5" is left.
    stream >> std::ws;
    return stream.eof() && this->set(value);
}
// [guide:end]

template class NumberParameter<int>;
// The member definitions are in this source file, so another number type needs its own
// instantiation here.
template class NumberParameter<double>;

} // namespace ImagePipeline
