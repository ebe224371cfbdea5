#pragma once

#include "io/ImageFormat.h"

#include <opencv2/core/mat.hpp>

namespace ImagePipeline {

// An image as the pipeline works on it: 8-bit samples, grey (CV_8UC1) or colour in OpenCV's
// blue-green-red order (CV_8UC3), upright, and apart from them its alpha channel (CV_8UC1 of
// the same size, or empty for an opaque image). `format` is the kind of file it came from.
struct ImageData
{
    cv::Mat pixels;
    cv::Mat alpha;
    ImageFormat format = ImageFormat::kPng;
};

} // namespace ImagePipeline
