#pragma once

#include <oskan/data_flow/connectors/InputConnector.h>

#include <typeinfo>

namespace ImagePipeline {

class Image;

// [guide:input-connector]
// An input that reads the Image of the output it is linked to. The node's processing takes the
// image in preProcess and lets go of it in postProcess, so that image() is valid exactly while
// the node works.
class ImageInputConnector : public Oskan::DataFlow::InputConnector
{
public:
    ImageInputConnector(const Oskan::DataFlow::String& name, Oskan::DataFlow::Node* node);

    const std::type_info& dataType() const override;
    void preProcess() override;
    void postProcess() override;
    void flush() override;

    // The producer's image; throws while the node is not being processed.
    const Image& image() const;

private:
    const Image* image_ = nullptr;
};
// [guide:end]

} // namespace ImagePipeline
