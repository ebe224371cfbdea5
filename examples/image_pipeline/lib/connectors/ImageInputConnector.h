#pragma once

#include <oskan/data_flow/connectors/InputConnector.h>

#include <opencv2/core/mat.hpp>

#include <typeinfo>

namespace ImagePipeline {

// [guide:input-connector]
// An input that reads the cv::Mat of the output it is linked to. The image belongs to the
// producer's output; the input only looks at it, while the node works.
class ImageInputConnector : public Oskan::DataFlow::InputConnector
{
public:
    ImageInputConnector(const Oskan::DataFlow::String& name, Oskan::DataFlow::Node* node);

    const std::type_info& dataType() const override;
    void preProcess() override {}
    void postProcess() override {}
    void flush() override {}

    // The producer's image; throws PipelineError when there is none.
    const cv::Mat& value() const;
};
// [guide:end]

} // namespace ImagePipeline
