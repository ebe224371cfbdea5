#pragma once

#include <opencv2/core/mat.hpp>

namespace ImagePipeline {

// cv::threshold, binary: 255 where a sample is greater than `level`, else 0.
class ThresholdKernel
{
public:
    explicit ThresholdKernel(int level) : level_(level) {}

    int level() const { return level_; }

    // The whole-image call.
    void operator()(const cv::Mat& source, cv::Mat& result) const;
    // Rows begin .. end of what the whole-image call gives.
    void rows(const cv::Mat& source, cv::Mat& result, int begin, int end) const;

private:
    int level_;
};

} // namespace ImagePipeline
