/*
 * Holds a published cv::Mat header until a flush drops it.
 */
#include "connectors/ImageOutputConnector.h"

namespace ImagePipeline {

ImageOutputConnector::ImageOutputConnector(const Oskan::DataFlow::String& name, Oskan::DataFlow::Node* node)
    : OutputConnector(name, node)
{
}

const std::type_info& ImageOutputConnector::dataType() const
{
    return typeid(cv::Mat);
}

// [guide:output-connector-source]
const cv::Mat& ImageOutputConnector::publish(const cv::Mat& image)
{
    published_ = image;
    // Points at the member, not at the caller's header, which may go away sooner.
    setDataPtr(&published_);
    return published_;
}

void ImageOutputConnector::flush()
{
    if (bound() || keepsCache())
        return;
    // The pointer is cleared first, so that data() does not offer a released matrix.
    setDataPtr(nullptr);
    published_.release();
}
// [guide:end]

} // namespace ImagePipeline
