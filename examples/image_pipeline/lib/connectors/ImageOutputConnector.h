#pragma once

#include <oskan/data_flow/connectors/OutputConnector.h>

#include <typeinfo>

namespace ImagePipeline {

class Image;

// [guide:output-connector]
// An output that hands an Image to the linked input. The producing node keeps the image; the
// connector only points at it, and holding data is what tells the controller that the node
// has done its work.
class ImageOutputConnector : public Oskan::DataFlow::OutputConnector
{
public:
    ImageOutputConnector(const Oskan::DataFlow::String& name, Oskan::DataFlow::Node* node);

    const std::type_info& dataType() const override;

    // Offers `image` to the consumer; it must stay alive until the output is flushed.
    void publish(const Image& image);
    const Image* image() const;

    // Forgets the image, so that the next run recomputes it: unless it was bound from outside
    // or the host asked the output to keep its cache.
    void flush() override;
};
// [guide:end]

} // namespace ImagePipeline
