#pragma once

#include <oskan/data_flow/kit/TypedInputConnector.h>
#include <oskan/data_flow/kit/TypedOutputConnector.h>

#include <opencv2/core/mat.hpp>

namespace ImagePipeline {

// [guide:image-connectors]
// The pipeline's images travel as cv::Mat through the kit's typed connectors. An output keeps
// the header it was given, which shares the producer's pixels as OpenCV's headers do, so
// publishing copies no pixels; holding it is what tells the controller that the node has done
// its work, and flushing lets go of it (unless the output keeps its cache). An input reads the
// producer's image where the output keeps it.
using ImageOutput = Oskan::DataFlow::Kit::TypedOutputConnector<cv::Mat>;
using ImageInput = Oskan::DataFlow::Kit::TypedInputConnector<cv::Mat>;
// [guide:end]

} // namespace ImagePipeline
