/*
 * Looks up the linked output's cv::Mat on each call and keeps no pointer of its own.
 */
#include "connectors/ImageInputConnector.h"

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
    return typeid(cv::Mat);
}

// [guide:input-connector-source]
const cv::Mat& ImageInputConnector::value() const
{
    // Two cases end in the same error: the input is not linked, or its producer holds no image at
    // the moment.
    const Oskan::DataFlow::OutputConnector* producer = connectedOutput();
    if (producer == nullptr || producer->data() == nullptr)
        throw PipelineError(std::string(node()->debugId().c_str()) + ": input '" + name().c_str() + "' has no image");
    // The cast checks nothing; it relies on the producer's data being a cv::Mat, the type dataType
    // reports.
    return *static_cast<const cv::Mat*>(producer->data());
}
// [guide:end]

} // namespace ImagePipeline
