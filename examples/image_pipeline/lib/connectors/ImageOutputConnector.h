#pragma once

#include <oskan/data_flow/connectors/OutputConnector.h>

#include <opencv2/core/mat.hpp>

#include <typeinfo>

namespace ImagePipeline {

// [guide:output-connector]
// An output that hands a cv::Mat to the linked input. It keeps the matrix header it was given
// (which shares the producer's pixels, as OpenCV's headers do), and holding one is what tells
// the controller that the node has done its work.
class ImageOutputConnector : public Oskan::DataFlow::OutputConnector
{
public:
    ImageOutputConnector(const Oskan::DataFlow::String& name, Oskan::DataFlow::Node* node);

    const std::type_info& dataType() const override;

    // Keeps `image` (a header sharing its pixels) and offers it to the consumer.
    const cv::Mat& publish(const cv::Mat& image);
    // The image offered, or null.
    const cv::Mat* valueOrNull() const { return static_cast<const cv::Mat*>(data()); }

    // Lets go of the image, so that the next run recomputes it: unless it was bound from
    // outside or the host asked the output to keep its cache.
    void flush() override;

private:
    cv::Mat published_;
};
// [guide:end]

} // namespace ImagePipeline
