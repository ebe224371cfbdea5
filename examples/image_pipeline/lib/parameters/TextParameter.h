#pragma once

#include "parameters/ValueParameter.h"

#include <iosfwd>

namespace ImagePipeline {

// A piece of text, such as a file name. Text form: the text itself; reading takes everything
// that is left in the stream, so any text is accepted.
class TextParameter : public ValueParameter<TextParameter, Oskan::DataFlow::String>
{
public:
    TextParameter(const Oskan::DataFlow::String& name, const Oskan::DataFlow::String& description,
                  const Oskan::DataFlow::String& value);

    bool accepts(const Oskan::DataFlow::String&) const { return true; }

    void write(std::ostream& stream) const override;
    bool read(std::istream& stream) override;
};

} // namespace ImagePipeline
