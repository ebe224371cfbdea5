#include "connectors/ImageOutputConnector.h"

#include "image/Image.h"

namespace ImagePipeline {

ImageOutputConnector::ImageOutputConnector(const Oskan::DataFlow::String& name, Oskan::DataFlow::Node* node)
    : OutputConnector(name, node)
{
}

// [guide:output-connector-source]
const std::type_info& ImageOutputConnector::dataType() const
{
    return typeid(Image);
}

void ImageOutputConnector::publish(const Image& image)
{
    setDataPtr(&image);
}

const Image* ImageOutputConnector::image() const
{
    return static_cast<const Image*>(data());
}

void ImageOutputConnector::flush()
{
    if (!bound() && !keepsCache())
        setDataPtr(nullptr);
}
// [guide:end]

} // namespace ImagePipeline
