#include "connectors/ImageInputConnector.h"

#include "image/Image.h"
#include "pipeline/PipelineError.h"

#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/nodes/Node.h>

namespace ImagePipeline {

ImageInputConnector::ImageInputConnector(const Oskan::DataFlow::String& name, Oskan::DataFlow::Node* node)
    : InputConnector(name, node)
{
}

const std::type_info& ImageInputConnector::dataType() const
{
    return typeid(Image);
}

// [guide:input-connector-source]
void ImageInputConnector::preProcess()
{
    const Oskan::DataFlow::OutputConnector* producer = connectedOutput();
    image_ = producer != nullptr ? static_cast<const Image*>(producer->data()) : nullptr;
}

void ImageInputConnector::postProcess()
{
    image_ = nullptr;
}
// [guide:end]

void ImageInputConnector::flush()
{
    image_ = nullptr;
}

const Image& ImageInputConnector::image() const
{
    if (image_ == nullptr)
        throw PipelineError(std::string(node()->debugId().c_str()) + ": input '" + name().c_str() + "' has no image");
    return *image_;
}

} // namespace ImagePipeline
