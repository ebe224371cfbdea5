#pragma once

#include <opencv2/core/mat.hpp>

namespace ImagePipeline {

// cv::addWeighted: base * (1 - weight) + overlay * weight, rounded and clamped to 8 bits.
class BlendKernel
{
public:
    explicit BlendKernel(double weight) : weight_(weight) {}

    double weight() const { return weight_; }

    // The whole-image call; `base` and `overlay` have one size and type.
    void operator()(const cv::Mat& base, const cv::Mat& overlay, cv::Mat& result) const;
    // Rows begin .. end of what the whole-image call gives.
    void rows(const cv::Mat& base, const cv::Mat& overlay, cv::Mat& result, int begin, int end) const;

private:
    double weight_;
};

} // namespace ImagePipeline
