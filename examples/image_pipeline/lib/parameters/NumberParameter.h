#pragma once

#include "parameters/ValueParameter.h"

#include <iosfwd>

namespace ImagePipeline {

// [guide:number-parameter]
// A number with an inclusive range. Text form: the number as the stream writes it; reading
// accepts a number in range with nothing after it but white space.
template <class T>
class NumberParameter : public ValueParameter<NumberParameter<T>, T>
{
public:
    NumberParameter(const Oskan::DataFlow::String& name, const Oskan::DataFlow::String& description, T value,
                    T minimum, T maximum);

    T minimum() const { return minimum_; }
    T maximum() const { return maximum_; }
    bool accepts(T value) const { return value >= minimum_ && value <= maximum_; }

    void write(std::ostream& stream) const override;
    bool read(std::istream& stream) override;

private:
    T minimum_;
    T maximum_;
};
// [guide:end]

extern template class NumberParameter<int>;
extern template class NumberParameter<double>;

using IntegerParameter = NumberParameter<int>;
using RealParameter = NumberParameter<double>;

} // namespace ImagePipeline
