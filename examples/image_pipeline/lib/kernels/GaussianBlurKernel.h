#pragma once

#include <opencv2/core/mat.hpp>

namespace ImagePipeline {

// cv::GaussianBlur with a square kernel of 2 ceil(3 sigma) + 1 samples (1 for a sigma of 0,
// which copies the image) and OpenCV's default border (reflected without repeating the edge).
class GaussianBlurKernel
{
public:
    explicit GaussianBlurKernel(double sigma);

    double sigma() const { return sigma_; }
    int size() const { return size_; }
    // Rows the kernel reaches above and below a row.
    int halo() const { return size_ / 2; }

    // The whole-image call.
    void operator()(const cv::Mat& source, cv::Mat& result) const;
    // Rows begin .. end of what the whole-image call gives, from the rows of `source` they need.
    void rows(const cv::Mat& source, cv::Mat& result, int begin, int end) const;

private:
    double sigma_;
    int size_;
};

} // namespace ImagePipeline
