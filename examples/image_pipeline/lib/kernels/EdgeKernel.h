#pragma once

#include <opencv2/core/mat.hpp>

namespace ImagePipeline {

// The edge strength of every sample: the magnitude sqrt(dx^2 + dy^2) of the 3x3 Sobel
// derivatives (cv::Sobel into floats, cv::magnitude), rounded and clamped to 8 bits, per
// channel, with OpenCV's default border.
class EdgeKernel
{
public:
    static constexpr int kHalo = 1;

    // The derivatives, in floats: the calls' temporary images.
    struct Derivatives
    {
        cv::Mat dx;
        cv::Mat dy;
    };

    // The whole-image calls.
    void operator()(const cv::Mat& source, cv::Mat& result) const;
    // The same, with the derivatives in `scratch`, whose pixels are used again when they fit.
    void operator()(const cv::Mat& source, cv::Mat& result, Derivatives& scratch) const;
    // Rows begin .. end of what the whole-image calls give, from the rows of `source` they need.
    void rows(const cv::Mat& source, cv::Mat& result, int begin, int end) const;
};

} // namespace ImagePipeline
